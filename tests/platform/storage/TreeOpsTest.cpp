/*
 * Runs the TreeOps copy, move, rename, remove, link and tag calls on real trees and checks that
 * modes, times, link targets, fifos and attributes survive. MakeTree builds a fixed tree and
 * ExpectTree checks one built that way, so each test calls MakeTree before comparing copies or
 * moved trees with ExpectTree. Attributes are read and written through BNode; for the tagged link
 * the values live in AttributeStore, whose records are counted per tree by StoredUnder, so tests
 * can see records follow a moved tree or vanish with a removed one.
 */
#include "TreeOps.h"

#include "../lib/TestMount.h"
#include "AttributeStore.h"
#include "Node.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// ASSERT in a void helper only returns from the helper; the calling test goes on but is marked
// failed.
void SetAttr(const std::string& path, const char* name, const std::string& value)
{
    BNode node(path.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK) << path;
    ASSERT_EQ(node.WriteAttrString(name, &value), B_OK) << path;
}

std::string GetAttr(const std::string& path, const char* name)
{
    BNode node(path.c_str());
    std::string value;
    if (node.InitCheck() != B_OK || node.ReadAttrString(name, &value) != B_OK)
        return "<none>";
    return value;
}

// readlink does not add a terminating zero, so the string is built from the returned length.
std::string LinkTarget(const std::string& path)
{
    char buffer[4096];
    ssize_t length = readlink(path.c_str(), buffer, sizeof(buffer));
    return length < 0 ? "<none>" : std::string(buffer, size_t(length));
}

// A tree with a tagged file with mode and times of its own, a tagged link (kept in the
// fallback store), an empty folder and a fifo.
void MakeTree(const std::string& root)
{
    ASSERT_TRUE(scratch::WriteFile(root + "/bin/tool", "#!/bin/sh\n"));
    ASSERT_EQ(chmod((root + "/bin/tool").c_str(), 0751), 0);
    // The first entry sets the access time and the second the modification time; ExpectTree checks
    // only the latter's seconds.
    struct timespec times[2] = {{1000000, 5}, {2000000, 7}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/bin/tool").c_str(), times, 0), 0);
    // With the common umask of 022 the unusual mode 0705 is kept, so a copy must carry it over
    // explicitly.
    ASSERT_EQ(mkdir((root + "/empty").c_str(), 0705), 0);
    ASSERT_EQ(symlink("bin/tool", (root + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    // The link's tag goes to the fallback store, so after this StoredUnder(root) is 1.
    SetAttr(root + "/bin/tool", "InstallBy", "tool-tag");
    SetAttr(root + "/link", "InstallBy", "link-tag");
    SetAttr(root, "InstallBy", "root-tag");
}

void ExpectTree(const std::string& root)
{
    struct stat st;
    ASSERT_EQ(lstat((root + "/bin/tool").c_str(), &st), 0);
    // Masking with 07777 drops the file type bits and keeps permission, setuid, setgid and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(st.st_mtim.tv_sec, 2000000);
    EXPECT_EQ(scratch::ReadFile(root + "/bin/tool"), "#!/bin/sh\n");
    ASSERT_EQ(lstat((root + "/empty").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0705u);
    ASSERT_EQ(lstat((root + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(LinkTarget(root + "/link"), "bin/tool");
    EXPECT_EQ(GetAttr(root + "/bin/tool", "InstallBy"), "tool-tag");
    EXPECT_EQ(GetAttr(root + "/link", "InstallBy"), "link-tag");
    EXPECT_EQ(GetAttr(root, "InstallBy"), "root-tag");
}

// Counts the store's records for entries at or below root.
size_t StoredUnder(const std::string& root)
{
    return AttributeStore::Under(root).size();
}

// A folder path longer than the system's path limit, made one component at a time.
std::string MakeLongPath(const std::string& base, size_t length)
{
    std::string path = base;
    std::string component(200, 'd');
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    while (path.size() < length) {
        EXPECT_EQ(mkdirat(fd, component.c_str(), 0755), 0);
        int child = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = child;
        path += "/" + component;
    }
    int file = openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(write(file, "x", 1), 1);
    close(file);
    close(fd);
    return path;
}

} // namespace

TEST(TreeOps, CopyKeepsModesTimesLinksFifosAndAttributes)
{
    scratch::Dir dir;
    std::string source = dir / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    MakeTree(source);
    ASSERT_EQ(TreeOps::Copy(source, dir / "copy"), B_OK);
    ExpectTree(dir / "copy");
    // The source is checked too, to show copying leaves it untouched.
    ExpectTree(source);
    // The copy's link has a record of its own; the original keeps its record.
    EXPECT_EQ(StoredUnder(dir / "copy"), 1u);
    EXPECT_EQ(StoredUnder(source), 1u);
}

TEST(TreeOps, CopyReplacesFilesAndMergesFolders)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "a/one", "new one"));
    ASSERT_TRUE(scratch::WriteFile(dir / "b/one", "old one"));
    ASSERT_TRUE(scratch::WriteFile(dir / "b/two", "kept"));
    // Copying onto an existing folder merges: the same-named file is replaced and the other one
    // kept.
    ASSERT_EQ(TreeOps::Copy(dir / "a", dir / "b"), B_OK);
    EXPECT_EQ(scratch::ReadFile(dir / "b/one"), "new one");
    EXPECT_EQ(scratch::ReadFile(dir / "b/two"), "kept");
    // A file never replaces a real folder, and a tree is never copied into itself.
    EXPECT_EQ(TreeOps::Copy(dir / "a/one", dir / "b"), B_IS_A_DIRECTORY);
    // A copy into its own subtree fails and leaves no partial folder behind.
    EXPECT_NE(TreeOps::Copy(dir / "a", dir / "a/inner"), B_OK);
    EXPECT_FALSE(scratch::Exists(dir / "a/inner"));
    // A missing source fails without making the destination.
    EXPECT_NE(TreeOps::Copy(dir / "missing", dir / "c"), B_OK);
    EXPECT_FALSE(scratch::Exists(dir / "c"));
}

TEST(TreeOps, MoveRenamesAndStoredRecordsFollow)
{
    scratch::Dir dir;
    std::string source = dir / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    MakeTree(source);
    ASSERT_EQ(TreeOps::Move(source, dir / "moved"), B_OK);
    EXPECT_FALSE(scratch::Exists(source));
    ExpectTree(dir / "moved");
    // The link's record follows it to the new path instead of staying under the old one.
    EXPECT_EQ(StoredUnder(source), 0u);
    EXPECT_EQ(StoredUnder(dir / "moved"), 1u);
}

TEST(TreeOps, MoveAcrossDevicesRemovesTheSourceOnlyAfterACompleteCopy)
{
    // A 256 KiB tmpfs puts the destination on another device, so Move must copy and then remove
    // the source.
    TestMount volume("tmpfs", "size=256k");
    SKIP_UNLESS_MOUNTED(volume);
    scratch::Dir dir;
    std::string source = dir / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    MakeTree(source);
    ASSERT_EQ(TreeOps::Move(source, volume / "moved"), B_OK);
    EXPECT_FALSE(scratch::Exists(source));
    ExpectTree(volume / "moved");
    EXPECT_EQ(StoredUnder(source), 0u);

    // Too big for the volume: the source stays whole, nothing half made stays there.
    ASSERT_TRUE(scratch::WriteFile(dir / "big/small", "s"));
    ASSERT_TRUE(scratch::WriteFile(dir / "big/large", std::string(1024 * 1024, 'l')));
    // The 1 MiB file cannot fit on the 256 KiB volume, so the copy fails before the source is
    // touched.
    EXPECT_EQ(TreeOps::Move(dir / "big", volume / "big"), B_DEVICE_FULL);
    EXPECT_EQ(scratch::ReadFile(dir / "big/large").size(), 1024u * 1024u);
    EXPECT_FALSE(scratch::Exists(volume / "big"));
}

TEST(TreeOps, RenameNeverReplacesAndStoredRecordsFollow)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "a", "a"));
    ASSERT_TRUE(scratch::WriteFile(dir / "b", "b"));
    // Rename refuses an existing destination even when it is a plain file, and b keeps its
    // content.
    EXPECT_EQ(TreeOps::Rename(dir / "a", dir / "b"), B_FILE_EXISTS);
    EXPECT_EQ(scratch::ReadFile(dir / "b"), "b");
    EXPECT_EQ(TreeOps::Rename(dir / "a", dir / "c"), B_OK);
    EXPECT_EQ(scratch::ReadFile(dir / "c"), "a");

    std::string source = dir / "source";
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    MakeTree(source);
    // A refused rename leaves the store record with the source.
    EXPECT_EQ(TreeOps::Rename(source, dir / "c"), B_FILE_EXISTS);
    EXPECT_EQ(StoredUnder(source), 1u);
    ASSERT_EQ(TreeOps::Rename(source, dir / "renamed"), B_OK);
    ExpectTree(dir / "renamed");
    EXPECT_EQ(StoredUnder(source), 0u);
    EXPECT_EQ(StoredUnder(dir / "renamed"), 1u);
}

TEST(TreeOps, RemoveTakesWholeTreesAndForgetsTheirRecords)
{
    scratch::Dir dir;
    std::string tree = dir / "tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    MakeTree(tree);
    // Leaves the empty folder without write permission for its owner; Remove must still take the
    // whole tree.
    ASSERT_EQ(chmod((tree + "/empty").c_str(), 0500), 0);
    EXPECT_EQ(StoredUnder(tree), 1u);
    EXPECT_EQ(TreeOps::Remove(tree), B_OK);
    EXPECT_FALSE(scratch::Exists(tree));
    EXPECT_EQ(StoredUnder(tree), 0u);
    EXPECT_EQ(TreeOps::Remove(tree), B_OK); // nothing left is no failure
}

TEST(TreeOps, PathsBeyondTheSystemLimitAreCopiedAndRemoved)
{
    scratch::Dir dir;
    ASSERT_EQ(mkdir((dir / "deep").c_str(), 0755), 0);
    // PATH_MAX + 300 guarantees the final path is longer than any single system call accepts.
    std::string deep = MakeLongPath(dir / "deep", PATH_MAX + 300);
    ASSERT_GT(deep.size(), size_t(PATH_MAX));
    EXPECT_TRUE(TreeOps::Exists(deep + "/leaf"));
    // The relative target "leaf" resolves inside the deep folder, so Exists follows the link to a
    // real file.
    EXPECT_EQ(TreeOps::Link("leaf", deep + "/link"), B_OK);
    EXPECT_TRUE(TreeOps::Exists(deep + "/link"));
    EXPECT_EQ(TreeOps::Copy(dir / "deep", dir / "copy"), B_OK);
    EXPECT_EQ(TreeOps::Remove(deep + "/leaf"), B_OK);
    EXPECT_FALSE(TreeOps::Exists(deep + "/leaf"));
    EXPECT_EQ(TreeOps::Remove(dir / "deep"), B_OK);
    EXPECT_EQ(TreeOps::Remove(dir / "copy"), B_OK);
    EXPECT_FALSE(scratch::Exists(dir / "deep"));
    EXPECT_FALSE(scratch::Exists(dir / "copy"));
}

TEST(TreeOps, LinkReplacesAnEntryButNeverAFolder)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    // A plain file is replaced by the new link.
    EXPECT_EQ(TreeOps::Link("target", dir / "file"), B_OK);
    EXPECT_EQ(LinkTarget(dir / "file"), "target");
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    EXPECT_EQ(TreeOps::Link("target", dir / "folder"), B_IS_A_DIRECTORY);
    // Stat of folder/. succeeds only while folder is still a directory.
    EXPECT_TRUE(scratch::Exists(dir / "folder/."));
}

TEST(TreeOps, AReplacedLinkLosesItsTagAndAUserLinkNeverInheritsOne)
{
    scratch::Dir dir;
    ASSERT_EQ(TreeOps::Link("placed", dir / "link"), B_OK);
    SetAttr(dir / "link", "InstallBy", "tag");
    ASSERT_EQ(GetAttr(dir / "link", "InstallBy"), "tag");
    // Replaced through the tree operations: the record goes.
    ASSERT_EQ(TreeOps::Link("other", dir / "link"), B_OK);
    EXPECT_EQ(GetAttr(dir / "link", "InstallBy"), "<none>");

    // Replaced behind the platform's back by a user's link that took the same inode:
    // the record then names the path and the node, but not the link's target and change
    // time. (Inode reuse is forced by giving the new node the old record.)
    SetAttr(dir / "link", "InstallBy", "tag");
    struct stat before, after;
    ASSERT_EQ(lstat((dir / "link").c_str(), &before), 0);
    ASSERT_EQ(unlink((dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("user's own", (dir / "link").c_str()), 0);
    ASSERT_EQ(lstat((dir / "link").c_str(), &after), 0);
    // Builds the store record path for a node from its device and inode in hex, the same name the
    // store looks up.
    auto recordOf = [](const struct stat& st) {
        char name[64];
        snprintf(name, sizeof(name), "/%llx-%llx", (unsigned long long)st.st_dev,
                 (unsigned long long)st.st_ino);
        return AttributeStore::Folder() + name;
    };
    // Moving the old record onto the new node's name makes the store see a record for this inode.
    ASSERT_EQ(rename(recordOf(before).c_str(), recordOf(after).c_str()), 0);
    EXPECT_EQ(GetAttr(dir / "link", "InstallBy"), "<none>");
    // A link to the same target made later is no more the tagged one.
    ASSERT_EQ(unlink((dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("other", (dir / "link").c_str()), 0);
    ASSERT_EQ(lstat((dir / "link").c_str(), &before), 0);
    ASSERT_EQ(rename(recordOf(after).c_str(), recordOf(before).c_str()), 0);
    EXPECT_EQ(GetAttr(dir / "link", "InstallBy"), "<none>");
}

TEST(TreeOps, TagWritesEveryEntryOfATreeInOneWalk)
{
    scratch::Dir dir;
    std::string tree = dir / "tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    MakeTree(tree);
    std::vector<std::string> visited;
    auto note = [&visited](const std::string& path) { visited.push_back(path); };
    // The callback receives each visited path; the root comes first, before its entries.
    ASSERT_EQ(TreeOps::Tag(tree, {{"InstallBy", "new-tag"}, {"InstallId", "42"}}, note), B_OK);
    // The folder, bin, the tool, the empty folder, the link and the fifo.
    EXPECT_EQ(visited.size(), 6u);
    EXPECT_EQ(visited.front(), tree);
    for (const std::string& path : visited) {
        EXPECT_EQ(GetAttr(path, "InstallBy"), "new-tag") << path;
        EXPECT_EQ(GetAttr(path, "InstallId"), "42") << path;
    }
    // A shorter value replaces a longer one whole; the values of the link and the fifo,
    // which cannot hold user attributes, live in the store.
    ASSERT_EQ(TreeOps::Tag(tree + "/link", {{"InstallBy", "t"}}, nullptr), B_OK);
    EXPECT_EQ(GetAttr(tree + "/link", "InstallBy"), "t");
    // Two records now: the link's and the fifo's, since the first Tag call also tagged the fifo.
    EXPECT_EQ(StoredUnder(tree), 2u);
    // A missing root gives B_ENTRY_NOT_FOUND rather than an empty walk.
    EXPECT_EQ(TreeOps::Tag(dir / "missing", {{"InstallBy", "t"}}, nullptr), B_ENTRY_NOT_FOUND);
}
