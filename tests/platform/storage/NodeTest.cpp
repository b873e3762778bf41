/*
 * Tests BNode attribute storage and node times, checking both the public calls and what ends up on
 * disk. On a regular file each attribute becomes a user extended attribute named with the
 * user.haiku. prefix. Its value is a four-byte type code followed by the data, which RawXattr
 * reads back directly. Nodes that refuse user attributes (symbolic links, fifos, a ramfs mount) go
 * to AttributeStore instead, a record file under AttributeStore::Folder() named from the node's
 * device and inode numbers. The tests check that these records follow rename, vanish with remove,
 * are not inherited by a reused inode, and take the store's lock file with the last one. Each test
 * works inside its own scratch::Dir.
 */
#include "Node.h"
#include "AttributeStore.h"
#include "Directory.h"
#include "Entry.h"
#include "Process.h"
#include "Scratch.h"
#include "SymLink.h"
#include "TypeConstants.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{

// Reads an extended attribute without following a symbolic link. A missing key or any error gives
// an empty vector, which the fifo test uses to show nothing was put on the node. A value longer
// than 4096 bytes makes lgetxattr fail, so it also comes back empty.
std::vector<uint8> RawXattr(const std::string& path, const std::string& key)
{
    std::vector<uint8> value(4096);
    ssize_t size = lgetxattr(path.c_str(), key.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : size_t(size));
    return value;
}

// Collects every name BNode lists. It rewinds first so an earlier listing on the same node cannot
// cut this one short. Each name is copied out of a B_ATTR_NAME_LENGTH buffer that GetNextAttrName
// fills until it stops returning B_OK.
std::vector<std::string> AttrNames(BNode& node)
{
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH];
    node.RewindAttrs();
    while (node.GetNextAttrName(name) == B_OK)
        names.push_back(name);
    return names;
}

// Runs an external command through RunTool and fails the current test if the launch itself fails.
// It returns the status RunTool stored, or -1 if it stored none.
int RunCommand(const std::vector<std::string>& argv)
{
    int status = -1;
    EXPECT_EQ(RunTool(argv, nullptr, &status), B_OK);
    return status;
}

} // namespace

TEST(Node, StringAttributeIsStoredAsTypeCodeAndDataUnderTheHaikuName)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    BNode node((dir / "file").c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    std::string value = "abc";
    ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
    // The raw value is seven bytes: a four-byte type code, then the three bytes of the string.
    std::vector<uint8> expected = {0x52, 0x54, 0x53, 0x43, 0x61, 0x62, 0x63};
    EXPECT_EQ(RawXattr(dir / "file", "user.haiku.InstallBy"), expected);

    // Reading back strips the type code, so the reported size is 3, not the 7 raw bytes.
    std::string back;
    EXPECT_EQ(node.ReadAttrString("InstallBy", &back), B_OK);
    EXPECT_EQ(back, "abc");
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("InstallBy", &info), B_OK);
    EXPECT_EQ(info.type, B_STRING_TYPE);
    EXPECT_EQ(info.size, 3);
}

TEST(Node, NamesWithSlashAndPercentAreEscapedAndListedAsWritten)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    BNode node((dir / "file").c_str());
    int32 value = 7;
    ASSERT_EQ(node.WriteAttr("BEOS:L:text/plain", B_INT32_TYPE, 0, &value, 4), 4);
    ASSERT_EQ(node.WriteAttr("100%", B_INT32_TYPE, 0, &value, 4), 4);
    EXPECT_EQ(RawXattr(dir / "file", "user.haiku.BEOS:L:text%\\plain").size(), 8u);
    EXPECT_EQ(RawXattr(dir / "file", "user.haiku.100%%").size(), 8u);
    // Listing undoes the escapes. Sorting makes the comparison independent of the order the file
    // system returns names.
    auto names = AttrNames(node);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"100%", "BEOS:L:text/plain"}));
}

TEST(Node, ForeignExtendedAttributesAreNotListed)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    // A user-namespace attribute without the haiku prefix must not appear among the node's
    // attributes.
    ASSERT_EQ(setxattr((dir / "file").c_str(), "user.other", "1", 1, 0), 0);
    BNode node((dir / "file").c_str());
    EXPECT_TRUE(AttrNames(node).empty());
}

TEST(Node, WriteAtOffsetKeepsTheRestAndOffsetZeroReplaces)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    BNode node((dir / "file").c_str());
    ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 0, "hello", 5), 5);
    // Writing 2 bytes at offset 7 of a 5-byte value zero-fills offsets 5 and 6, giving the 9 bytes
    // "hello\0\0XY".
    ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 7, "XY", 2), 2);
    char buffer[16] = {};
    ASSERT_EQ(node.ReadAttr("a", B_RAW_TYPE, 0, buffer, sizeof(buffer)), 9);
    EXPECT_EQ(std::string(buffer, 9), std::string("hello\0\0XY", 9));
    EXPECT_EQ(node.ReadAttr("a", B_RAW_TYPE, 3, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    // An offset past the end reads nothing rather than failing.
    EXPECT_EQ(node.ReadAttr("a", B_RAW_TYPE, 50, buffer, 2), 0);
    // A write at offset zero replaces the whole value and its type: the size drops from 9 to 1 and
    // the type becomes B_STRING_TYPE.
    ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "z", 1), 1);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("a", &info), B_OK);
    EXPECT_EQ(info.size, 1);
    EXPECT_EQ(info.type, B_STRING_TYPE);
}

TEST(Node, MissingAttributesAndBadNamesAreErrors)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    BNode node((dir / "file").c_str());
    char buffer[4];
    EXPECT_EQ(node.ReadAttr("none", 0, 0, buffer, 4), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.RemoveAttr("none"), B_ENTRY_NOT_FOUND);
    // Empty and null names and a negative offset are rejected with B_BAD_VALUE.
    EXPECT_EQ(node.WriteAttr("", B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr(nullptr, B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
    EXPECT_EQ(node.WriteAttr("a", B_RAW_TYPE, -1, "x", 1), B_BAD_VALUE);
    // A BNode on a missing path reports B_ENTRY_NOT_FOUND from InitCheck, but attribute calls on
    // it report B_NO_INIT.
    BNode missing((dir / "nothing").c_str());
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(missing.WriteAttr("a", B_RAW_TYPE, 0, "x", 1), B_NO_INIT);
}

TEST(Node, CorruptShortValueIsBadDataNotACrash)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    // Two raw bytes are shorter than the four-byte type code each stored value begins with, so the
    // read must report B_BAD_DATA.
    ASSERT_EQ(setxattr((dir / "file").c_str(), "user.haiku.short", "ab", 2, 0), 0);
    BNode node((dir / "file").c_str());
    char buffer[4];
    EXPECT_EQ(node.ReadAttr("short", 0, 0, buffer, 4), B_BAD_DATA);
}

TEST(Node, RemovedAttributeIsGone)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    BNode node((dir / "file").c_str());
    std::string value = "v";
    ASSERT_EQ(node.WriteAttrString("k", &value), B_OK);
    EXPECT_EQ(node.RemoveAttr("k"), B_OK);
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("k", &info), B_ENTRY_NOT_FOUND);
    // Removal also takes the name out of the listing, not just the value.
    EXPECT_TRUE(AttrNames(node).empty());
}

TEST(Node, SymbolicLinkAttributesLiveInTheFallbackStoreAndSurviveReopening)
{
    scratch::Dir dir;
    ASSERT_EQ(symlink("/nowhere", (dir / "link").c_str()), 0);
    {
        // The inner scope closes this BNode before a fresh BSymLink reads the value, so the test
        // shows the value is stored rather than held in the object.
        BNode node((dir / "link").c_str());
        ASSERT_EQ(node.InitCheck(), B_OK);
        std::string value = "MyApp 1.0";
        ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
    }
    BSymLink link((dir / "link").c_str());
    ASSERT_EQ(link.InitCheck(), B_OK);
    std::string back;
    EXPECT_EQ(link.ReadAttrString("InstallBy", &back), B_OK);
    EXPECT_EQ(back, "MyApp 1.0");
    EXPECT_EQ(AttrNames(link), std::vector<std::string>{"InstallBy"});
    struct stat st;
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    // The fallback record is read directly to confirm the attribute went to AttributeStore with
    // its type.
    std::vector<AttributeStore::Attribute> stored;
    ASSERT_EQ(AttributeStore::Read(st, dir / "link", &stored), B_OK);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, B_STRING_TYPE);

    // Another process (the deinstaller) sees the same record.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit so that test-framework and exit handlers do not run in it. It
    // reports only through the exit code: 0 when it read the same value.
    if (child == 0) {
        BNode other((dir / "link").c_str());
        std::string seen;
        _exit(other.ReadAttrString("InstallBy", &seen) == B_OK && seen == "MyApp 1.0" ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Removing through the BSymLink deletes the record, so a later read finds nothing.
    EXPECT_EQ(link.RemoveAttr("InstallBy"), B_OK);
    EXPECT_EQ(link.ReadAttrString("InstallBy", &back), B_ENTRY_NOT_FOUND);
}

TEST(Node, AFifoRefusingUserAttributesKeepsThemInTheFallbackStore)
{
    scratch::Dir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    BNode node((dir / "fifo").c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    std::string value = "queued";
    ASSERT_EQ(node.WriteAttrString("State", &value), B_OK);
    // The file system refused the value for the node's kind; nothing was put on the node.
    EXPECT_TRUE(RawXattr(dir / "fifo", "user.haiku.State").empty());
    std::string back;
    EXPECT_EQ(node.ReadAttrString("State", &back), B_OK);
    EXPECT_EQ(back, "queued");
    EXPECT_EQ(AttrNames(node), std::vector<std::string>{"State"});
    // A second removal finding nothing shows the fallback record is really gone, not just hidden.
    EXPECT_EQ(node.RemoveAttr("State"), B_OK);
    EXPECT_EQ(node.RemoveAttr("State"), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.ReadAttrString("State", &back), B_ENTRY_NOT_FOUND);
}

TEST(Node, FallbackRecordOfAReusedInodeIsNotInherited)
{
    scratch::Dir dir;
    ASSERT_EQ(symlink("a", (dir / "link").c_str()), 0);
    struct stat st;
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    std::vector<uint8> data = {'x'};
    // A record left by a node that had the same inode under another path.
    ASSERT_EQ(AttributeStore::Put(st, dir / "old-link", "InstallBy", false, B_STRING_TYPE, &data),
              B_OK);
    // The record matches this node's device and inode but names another path, so BNode must
    // neither read nor list it.
    BNode node((dir / "link").c_str());
    std::string back;
    EXPECT_EQ(node.ReadAttrString("InstallBy", &back), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(AttrNames(node).empty());
}

TEST(Node, FallbackAttributesFollowRenameAndGoWithRemove)
{
    scratch::Dir dir;
    ASSERT_EQ(symlink("a", (dir / "link").c_str()), 0);
    BNode node((dir / "link").c_str());
    std::string value = "tag";
    ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
    // Rename and Remove go through BEntry, which carries the fallback record along. The stat is
    // taken after the rename and before the remove, so the later Read looks up the same device and
    // inode.
    BEntry entry((dir / "link").c_str());
    ASSERT_EQ(entry.Rename("moved"), B_OK);
    BNode moved((dir / "moved").c_str());
    std::string back;
    EXPECT_EQ(moved.ReadAttrString("InstallBy", &back), B_OK);
    EXPECT_EQ(back, "tag");
    struct stat st;
    ASSERT_EQ(lstat((dir / "moved").c_str(), &st), 0);
    ASSERT_EQ(entry.Remove(), B_OK);
    std::vector<AttributeStore::Attribute> stored;
    // After Remove the store reports success with an empty list rather than an error.
    EXPECT_EQ(AttributeStore::Read(st, dir / "moved", &stored), B_OK);
    EXPECT_TRUE(stored.empty());
}

TEST(Node, DamagedFallbackRecordIsRefusedAndReplacedOnWrite)
{
    scratch::Dir dir;
    ASSERT_EQ(symlink("a", (dir / "link").c_str()), 0);
    struct stat st;
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    char name[64];
    // Builds the record's file name as the store keys it: a slash, then the device and inode in
    // lowercase hex joined by a hyphen.
    snprintf(name, sizeof(name), "/%llx-%llx", (unsigned long long)st.st_dev,
             (unsigned long long)st.st_ino);
    // The damaged record written next uses an explicit length of 12 because it contains zero bytes
    // that a C string would cut off.
    std::string record = AttributeStore::Folder() + name;
    // Magic, version, then a path length far beyond the file.
    ASSERT_TRUE(scratch::WriteFile(record, std::string("VQAT\x01\0\0\0\xff\xff\xff\x7f", 12)));
    BNode node((dir / "link").c_str());
    std::string back;
    // A damaged record reads as B_BAD_DATA, not as a crash or as not found.
    EXPECT_EQ(node.ReadAttrString("x", &back), B_BAD_DATA);
    std::string value = "v";
    // A write replaces the damaged record with a fresh one, which then reads back normally.
    EXPECT_EQ(node.WriteAttrString("x", &value), B_OK);
    EXPECT_EQ(node.ReadAttrString("x", &back), B_OK);
    EXPECT_EQ(back, "v");
    // Removing the link also removes its record, so no fallback file outlives the test.
    BEntry((dir / "link").c_str()).Remove();
}

TEST(Node, AttributesSurviveCopyAndMoveToAnotherFolder)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "a/file", "data"));
    ASSERT_EQ(create_directory((dir / "b").c_str(), 0755), B_OK);
    ASSERT_EQ(create_directory((dir / "c").c_str(), 0755), B_OK);
    {
        BNode node((dir / "a/file").c_str());
        std::string value = "Product";
        ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
        // The creation time is set together with the attribute so both can be checked after copy
        // and move.
        ASSERT_EQ(node.SetCreationTime(1000000000), B_OK);
    }
    // cp -a and mv are external tools that know nothing of BNode, so only what they preserve on
    // their own can survive.
    EXPECT_EQ(RunCommand({"cp", "-a", dir / "a/file", dir / "b/file"}), 0);
    EXPECT_EQ(RunCommand({"mv", dir / "a/file", dir / "c/file"}), 0);
    // Both destinations must show the attribute and the creation time. The listing must hold
    // InstallBy alone, so whatever keeps the creation time is not listed as an attribute.
    for (const std::string& path : {dir / "b/file", dir / "c/file"}) {
        BNode node(path.c_str());
        std::string back;
        EXPECT_EQ(node.ReadAttrString("InstallBy", &back), B_OK) << path;
        EXPECT_EQ(back, "Product");
        time_t created = 0;
        EXPECT_EQ(node.GetCreationTime(&created), B_OK);
        EXPECT_EQ(created, 1000000000);
        EXPECT_EQ(AttrNames(node), std::vector<std::string>{"InstallBy"});
    }
}

TEST(Node, TimesAreSetWithoutFollowingLinks)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "target", ""));
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    BNode link((dir / "link").c_str());
    // A BNode on a symlink addresses the link itself: its times change while the target's
    // modification time stays as it was.
    ASSERT_EQ(link.SetModificationTime(500000000), B_OK);
    ASSERT_EQ(link.SetCreationTime(400000000), B_OK);
    time_t mtime = 0, crtime = 0;
    EXPECT_EQ(link.GetModificationTime(&mtime), B_OK);
    EXPECT_EQ(mtime, 500000000);
    EXPECT_EQ(link.GetCreationTime(&crtime), B_OK);
    EXPECT_EQ(crtime, 400000000);
    BNode target((dir / "target").c_str());
    EXPECT_EQ(target.GetModificationTime(&mtime), B_OK);
    EXPECT_NE(mtime, 500000000);
    // The access time on a regular file round-trips as well.
    EXPECT_EQ(target.SetAccessTime(300000000), B_OK);
    time_t atime = 0;
    EXPECT_EQ(target.GetAccessTime(&atime), B_OK);
    EXPECT_EQ(atime, 300000000);
    BEntry((dir / "link").c_str()).Remove();
}

TEST(Node, ALinksAttributesOutliveSettingItsTimes)
{
    // In the order an installed item's dates are given: creation, modification, access.
    scratch::Dir dir;
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    BNode link((dir / "link").c_str());
    std::string value = "Product";
    ASSERT_EQ(link.WriteAttrString("InstallBy", &value), B_OK);
    // Each time setter runs after the attribute was put in the fallback record; a new BNode on the
    // link must still find the value afterwards.
    ASSERT_EQ(link.SetCreationTime(400000000), B_OK);
    ASSERT_EQ(link.SetModificationTime(500000000), B_OK);
    ASSERT_EQ(link.SetAccessTime(600000000), B_OK);
    BNode again((dir / "link").c_str());
    std::string back;
    EXPECT_EQ(again.ReadAttrString("InstallBy", &back), B_OK);
    EXPECT_EQ(back, "Product");
    time_t created = 0;
    EXPECT_EQ(again.GetCreationTime(&created), B_OK);
    EXPECT_EQ(created, 400000000);
    BEntry((dir / "link").c_str()).Remove();
}

TEST(Node, CreationTimeWithoutAStoredValueIsTheBirthTime)
{
    scratch::Dir dir;
    time_t before = time(nullptr);
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    BNode node((dir / "file").c_str());
    time_t created = 0;
    ASSERT_EQ(node.GetCreationTime(&created), B_OK);
    // The two-second margin on each side allows for timestamp granularity and for the file system
    // clock differing slightly from time().
    EXPECT_GE(created, before - 2);
    EXPECT_LE(created, time(nullptr) + 2);
}

TEST(Node, FileSystemWithoutUserAttributesUsesTheFallbackStore)
{
    scratch::Dir dir;
    std::string mount = dir / "mnt";
    ASSERT_EQ(create_directory(mount.c_str(), 0755), B_OK);
    // ramfs keeps no user attributes.
    if (::mount("ramfs", mount.c_str(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount ramfs here";
    ASSERT_TRUE(scratch::WriteFile(mount + "/file", "x"));
    // This probe records whether this ramfs accepts user attributes on its own. The skip at the
    // end then reports when the fallback path was not what got tested.
    bool native = setxattr((mount + "/file").c_str(), "user.probe", "1", 1, 0) == 0;
    {
        BNode node((mount + "/file").c_str());
        std::string value = "tag";
        EXPECT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
        std::string back;
        EXPECT_EQ(node.ReadAttrString("InstallBy", &back), B_OK);
        EXPECT_EQ(back, "tag");
        // The file is removed and the BNode closed before unmounting, so no fallback record is
        // left behind and nothing here keeps the mount busy.
        BEntry((mount + "/file").c_str()).Remove();
    }
    // MNT_DETACH detaches the mount even if something still uses it.
    umount2(mount.c_str(), MNT_DETACH);
    if (native)
        GTEST_SKIP() << "ramfs here keeps user attributes";
}

TEST(Node, TheStoresLockGoesWithItsLastRecord)
{
    scratch::Dir dir;
    // Clearing the store first means no record from another test can keep the lock file alive.
    std::filesystem::remove_all(AttributeStore::Folder());
    const std::string lock = AttributeStore::Folder() + "/.lock";
    for (const char* name : {"first", "second"})
        ASSERT_EQ(symlink("a", (dir / name).c_str()), 0);
    std::string value = "tag";
    for (const char* name : {"first", "second"}) {
        BNode node((dir / name).c_str());
        ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK);
    }
    // Removed one way or another: the attribute, or the entry itself.
    BNode first((dir / "first").c_str());
    // The second link still has a record, so the lock file must remain.
    ASSERT_EQ(first.RemoveAttr("InstallBy"), B_OK);
    EXPECT_TRUE(scratch::Exists(lock));
    BEntry second((dir / "second").c_str());
    // Removing the entry drops the last record, and the lock file and the store folder go with it.
    ASSERT_EQ(second.Remove(), B_OK);
    EXPECT_FALSE(scratch::Exists(lock));
    EXPECT_FALSE(scratch::Exists(AttributeStore::Folder()));

    // A new record brings the store back.
    BNode again((dir / "first").c_str());
    // A new write recreates the folder and lock. Removing this only record takes the lock away
    // again.
    ASSERT_EQ(again.WriteAttrString("InstallBy", &value), B_OK);
    EXPECT_EQ(again.ReadAttrString("InstallBy", &value), B_OK);
    EXPECT_EQ(again.RemoveAttr("InstallBy"), B_OK);
    EXPECT_FALSE(scratch::Exists(lock));
}
