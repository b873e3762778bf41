/*
 * Tests the file helpers in LibFile: existence checks, recursive folder creation, tool lookup,
 * copying, moving, unlinking and linking through command tools, type setting, and opening entries
 * with desktop openers. MakeTree builds a tree whose file name is kHostile, with a relative link,
 * a nested folder and an InstallBy attribute on each. ExpectTree checks a copy, a move target or
 * the original against that tree, and ExpectNothingRan checks that no marker file from the name's
 * embedded commands appeared. FakeTool puts a script under a tool's name in the system root's
 * command folder for one scope, so a test can force a tool to fail. PATH and
 * DBUS_SESSION_BUS_ADDRESS are changed around single calls and restored afterwards.
 */
#include "LibFile.h"

#include "AttributeStore.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Scratch.h"
#include "SymLink.h"
#include "TestMount.h"
#include "TypeIdentifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A leaf made of everything a shell would act on: a leading dash, quotes, expansions,
// command substitutions, a backslash, a newline and non-ASCII text.
const std::string kHostile = "-rf \"dq\" 'sq' $HOME $(touch pwned) `touch pwned2` back\\slash\n"
                             "line \xC3\xBCn\xC3\xAF \xE5\x90\x8D";

// Opens the entry as a BNode and writes a string attribute. A failing ASSERT here returns only
// from this helper, not from the calling test, though the failure is still recorded.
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

std::string LinkTarget(const std::string& path)
{
    BSymLink link(path.c_str());
    std::string target;
    if (link.InitCheck() != B_OK || link.ReadLink(&target) != B_OK)
        return "<none>";
    return target;
}

// Nothing a shell would have run may have left its mark.
void ExpectNothingRan(const std::string& folder)
{
    // Each mark is looked for both under its bare name and inside the given folder.
    for (const char* mark : {"pwned", "pwned2"}) {
        EXPECT_FALSE(scratch::Exists(mark)) << mark;
        EXPECT_FALSE(scratch::Exists(folder + "/" + mark)) << mark;
    }
}

// A tree with a file holding an attribute, a link holding one (which the platform keeps
// in its fallback store) and a nested folder.
void MakeTree(const std::string& root)
{
    ASSERT_TRUE(scratch::WriteFile(root + "/" + kHostile + ".txt", "hello\n"));
    ASSERT_TRUE(scratch::WriteFile(root + "/sub/deep", "deep"));
    SetAttr(root + "/" + kHostile + ".txt", "InstallBy", "file-tag");
    // The target is relative, so the link still resolves to sub/deep after the whole tree is
    // copied or moved, and ExpectTree checks that this exact text survives.
    ASSERT_EQ(symlink("sub/deep", (root + "/link").c_str()), 0);
    SetAttr(root + "/link", "InstallBy", "link-tag");
    // The folder itself carries a tag, so a copy or move must also carry the attributes of
    // folders, not only those of files.
    SetAttr(root, "InstallBy", "folder-tag");
}

// Checks every part MakeTree made: both file contents, the link's target text and the three
// InstallBy tags.
void ExpectTree(const std::string& root)
{
    EXPECT_EQ(scratch::ReadFile(root + "/" + kHostile + ".txt"), "hello\n");
    EXPECT_EQ(scratch::ReadFile(root + "/sub/deep"), "deep");
    EXPECT_EQ(GetAttr(root + "/" + kHostile + ".txt", "InstallBy"), "file-tag");
    EXPECT_EQ(LinkTarget(root + "/link"), "sub/deep");
    EXPECT_EQ(GetAttr(root + "/link", "InstallBy"), "link-tag");
    EXPECT_EQ(GetAttr(root, "InstallBy"), "folder-tag");
}

// Puts a stand-in tool into the system root's command folder for the length of a test.
class FakeTool
{
public:
    // find_directory is called with create set to true, so the command folder is made if absent. A
    // mode without execute bits, such as 0644, gives a tool that exists but cannot be run.
    FakeTool(const char* name, const std::string& script, mode_t mode = 0755)
    {
        BPath bin;
        find_directory(B_BEOS_BIN_DIRECTORY, &bin, true);
        fPath = std::string(bin.Path()) + "/" + name;
        scratch::WriteFile(fPath, script);
        chmod(fPath.c_str(), mode);
    }
    // Removing the script on destruction is what limits the tool to one scope; tests use inner
    // braces so each one is gone before the next call.
    ~FakeTool() { unlink(fPath.c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

} // namespace

TEST(LibFile, ExistsFollowsLinksAndTakesDanglingLinksAsAbsent)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / kHostile, "x"));
    // The link target is the bare kHostile name, so it resolves to the file beside it in dir.
    ASSERT_EQ(symlink(kHostile.c_str(), (dir / "good").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    EXPECT_TRUE(LibExists((dir / kHostile).c_str()));
    EXPECT_TRUE(LibExists(dir.Path().c_str()));
    EXPECT_TRUE(LibExists((dir / "good").c_str()));
    EXPECT_FALSE(LibExists((dir / "dangling").c_str()));
    EXPECT_FALSE(LibExists((dir / "missing").c_str()));
    // An empty path and a null pointer both count as absent rather than as errors.
    EXPECT_FALSE(LibExists(""));
    EXPECT_FALSE(LibExists(nullptr));
}

TEST(LibFile, MkdirMakesMissingParentsAndLeavesExistingEntriesAlone)
{
    scratch::Dir dir;
    std::string deep = dir / (kHostile + "/b/c");
    EXPECT_TRUE(Libmkdir(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(dir / kHostile));
    EXPECT_TRUE(fs::is_directory(dir / (kHostile + "/b")));
    EXPECT_TRUE(fs::is_directory(deep));
    // umask can only be read by setting it, so it is set to 0 and at once put back. With a mask of
    // 022 the expected mode is 0775 & ~022 = 0755.
    mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0775 & ~mask);

    // An existing folder yields false, so the caller can tell "made" from "already there".
    EXPECT_FALSE(Libmkdir(deep.c_str())); // already there
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "keep"));
    EXPECT_FALSE(Libmkdir((dir / "file").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / "file"), "keep");
    // The dangling link must count as an entry in the way: Libmkdir may neither follow it nor
    // create "nowhere".
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    EXPECT_FALSE(Libmkdir((dir / "dangling").c_str()));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // A file in the way of a parent is a failure, not a success.
    EXPECT_FALSE(Libmkdir((dir / "file/below").c_str()));
}

// LibGetToolPath looks in the system root's command folder before the host's: with no cp there it
// gives /bin/cp, and once FakeTool places one, that path wins. On failure the output string is
// cleared to empty.
TEST(LibFile, ToolsComeFromTheSystemRootBeforeTheHostFolder)
{
    LibString path;
    ASSERT_TRUE(LibGetToolPath("cp", path));
    EXPECT_STREQ(path.String(), "/bin/cp");
    FakeTool fake("cp", "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(LibGetToolPath("cp", path));
    EXPECT_EQ(std::string(path.String()), fake.Path());
    EXPECT_FALSE(LibGetToolPath("no-such-tool-here", path));
    EXPECT_STREQ(path.String(), "");
}

TEST(LibFile, CopyKeepsContentsLinksAndAttributesOfHostileNames)
{
    scratch::Dir dir;
    std::string source = dir / kHostile;
    ASSERT_TRUE(Libmkdir(source.c_str()));
    MakeTree(source);
    // The destination name also holds kHostile, so both arguments of the copy carry the
    // shell-significant characters.
    std::string copy = dir / (kHostile + " copy");
    EXPECT_TRUE(LibCopy(source.c_str(), copy.c_str()));
    ExpectTree(copy);
    // Checking the source after the copy shows its contents and attributes stayed as they were.
    ExpectTree(source); // the original is untouched
    ExpectNothingRan(dir.Path());
}

TEST(LibFile, CopyIntoAnExistingFolderPlacesTheEntryInside)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / kHostile, "data"));
    SetAttr(dir / kHostile, "InstallBy", "tag");
    ASSERT_TRUE(Libmkdir((dir / "into").c_str()));
    // Copying onto an existing folder places the entry inside it under its own name, with its
    // attribute, rather than replacing the folder.
    EXPECT_TRUE(LibCopy((dir / kHostile).c_str(), (dir / "into").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / ("into/" + kHostile)), "data");
    EXPECT_EQ(GetAttr(dir / ("into/" + kHostile), "InstallBy"), "tag");
}

TEST(LibFile, CopyOfAMissingSourceFailsAndLeavesNothing)
{
    scratch::Dir dir;
    // A failed copy must leave no destination behind; a null source and an empty destination fail
    // the same way.
    EXPECT_FALSE(LibCopy((dir / "missing").c_str(), (dir / "copy").c_str()));
    EXPECT_FALSE(scratch::Exists(dir / "copy"));
    EXPECT_FALSE(LibCopy(nullptr, (dir / "copy").c_str()));
    EXPECT_FALSE(LibCopy((dir / "missing").c_str(), ""));
}

TEST(LibFile, UnreadableFileMakesTheCopyFailWithoutALeftover)
{
    // The root user bypasses file permission bits, so the mode-0 file would still be readable and
    // the copy would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "tree/secret", "s"));
    chmod((dir / "tree/secret").c_str(), 0);
    // One unreadable file deep in the tree fails the whole copy, and no partial "copy" folder may
    // remain.
    EXPECT_FALSE(LibCopy((dir / "tree").c_str(), (dir / "copy").c_str()));
    EXPECT_FALSE(scratch::Exists(dir / "copy"));
}

TEST(LibFile, FailingToolIsReportedAndChangesNothing)
{
    scratch::Dir dir;
    // Each block below replaces one tool and expects the matching call to return false; after all
    // four, the file and every output path are checked to be untouched.
    ASSERT_TRUE(scratch::WriteFile(dir / kHostile, "data"));
    {
        FakeTool cp("cp", "#!/bin/sh\nexit 3\n");
        EXPECT_FALSE(LibCopy((dir / kHostile).c_str(), (dir / "copy").c_str()));
    }
    {
        // This script would exit 0, so the false result must come from its failing to start, not
        // from an exit status.
        FakeTool mv("mv", "#!/bin/sh\nexit 0\n", 0644); // present but cannot run
        EXPECT_FALSE(LibMove((dir / kHostile).c_str(), (dir / "moved").c_str()));
    }
    {
        FakeTool rm("rm", "#!/bin/sh\nexit 1\n");
        EXPECT_FALSE(LibUnlink((dir / kHostile).c_str()));
    }
    {
        FakeTool ln("ln", "#!/bin/sh\nexit 1\n");
        EXPECT_FALSE(LibSymLink("anything", (dir / "link").c_str()));
    }
    EXPECT_EQ(scratch::ReadFile(dir / kHostile), "data");
    EXPECT_FALSE(scratch::Exists(dir / "copy"));
    EXPECT_FALSE(scratch::Exists(dir / "moved"));
    EXPECT_FALSE(scratch::Exists(dir / "link"));
}

TEST(LibFile, MoveOnOneDeviceRenamesAndStoredAttributesFollow)
{
    scratch::Dir dir;
    // Source and target sit in the same scratch folder, so the move is a rename on one device; the
    // link's attribute, kept in the fallback store, must still be found at its new path.
    std::string source = dir / kHostile;
    ASSERT_TRUE(Libmkdir(source.c_str()));
    MakeTree(source);
    std::string target = dir / ("moved " + kHostile);
    EXPECT_TRUE(LibMove(source.c_str(), target.c_str()));
    EXPECT_FALSE(scratch::Exists(source));
    ExpectTree(target);
    ExpectNothingRan(dir.Path());
}

TEST(LibFile, MoveIntoAnExistingFolderAndOverAnExistingFile)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "-item", "new"));
    ASSERT_TRUE(scratch::WriteFile(dir / "folder/-item", "old"));
    // The folder already holds "-item" with "old", so the move both places the entry inside and
    // overwrites it; the leading dash must not be read as an option.
    EXPECT_TRUE(LibMove((dir / "-item").c_str(), (dir / "folder").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / "folder/-item"), "new");
    EXPECT_FALSE(scratch::Exists(dir / "-item"));

    EXPECT_FALSE(LibMove((dir / "missing").c_str(), (dir / "folder").c_str()));
    // A target whose parent folders do not exist fails, and the file already in place keeps its
    // contents.
    EXPECT_FALSE(LibMove((dir / "folder/-item").c_str(), (dir / "no/such/folder").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / "folder/-item"), "new");
}

TEST(LibFile, MoveAcrossDevicesKeepsAttributesAndReidentifiesTypes)
{
    TestMount volume("tmpfs", "size=4m");
    // The test is skipped when the tmpfs volume cannot be mounted.
    SKIP_UNLESS_MOUNTED(volume);
    scratch::Dir dir;
    std::string source = dir / kHostile;
    ASSERT_TRUE(Libmkdir(source.c_str()));
    MakeTree(source);
    // A wrong type is set first, so text/plain at the target shows the type was identified again
    // after crossing devices rather than carried over.
    ASSERT_TRUE(LibSetMimeType((source + "/sub/deep").c_str(), "application/x-stale"));
    std::string target = volume / kHostile;
    EXPECT_TRUE(LibMove(source.c_str(), target.c_str()));
    EXPECT_FALSE(scratch::Exists(source));
    ExpectTree(target);
    EXPECT_EQ(GetAttr(target + "/sub/deep", "BEOS:TYPE"), "text/plain");
    EXPECT_EQ(GetAttr(target, "BEOS:TYPE"), TypeIdentifier::kDirectoryType);
    ExpectNothingRan(dir.Path());

    // And back again, into an existing folder.
    EXPECT_TRUE(LibMove(target.c_str(), dir.Path().c_str()));
    ExpectTree(source);
    EXPECT_FALSE(scratch::Exists(target));
}

TEST(LibFile, MoveOntoAFileSystemWithoutAttributesKeepsThemInTheStore)
{
    // Per this test's name, ramfs holds no attributes itself, so ExpectTree can only see the tags
    // through the store.
    TestMount volume("ramfs");
    SKIP_UNLESS_MOUNTED(volume);
    scratch::Dir dir;
    std::string source = dir / "item";
    ASSERT_TRUE(Libmkdir(source.c_str()));
    MakeTree(source);
    std::string target = volume / "item";
    EXPECT_TRUE(LibMove(source.c_str(), target.c_str()));
    EXPECT_FALSE(scratch::Exists(source));
    ExpectTree(target);
    // Unlinking at the end removes the tree from the mounted volume before it is taken down.
    EXPECT_TRUE(LibUnlink(target.c_str()));
}

TEST(LibFile, MoveOntoAFullDiskFailsAndKeepsTheSource)
{
    TestMount volume("tmpfs", "size=64k");
    SKIP_UNLESS_MOUNTED(volume);
    scratch::Dir dir;
    // One MiB, sixteen times the 64k size of the volume, so the move cannot finish.
    std::string big(1024 * 1024, 'b');
    std::string source = dir / kHostile;
    ASSERT_TRUE(scratch::WriteFile(source + "/small", "s"));
    ASSERT_TRUE(scratch::WriteFile(source + "/big", big));
    SetAttr(source, "InstallBy", "tag");
    EXPECT_FALSE(LibMove(source.c_str(), (volume / kHostile).c_str()));
    EXPECT_EQ(scratch::ReadFile(source + "/big"), big);
    EXPECT_EQ(scratch::ReadFile(source + "/small"), "s");
    EXPECT_EQ(GetAttr(source, "InstallBy"), "tag");
    // A failed move must remove whatever it had already written to the target volume, not only
    // keep the source.
    EXPECT_FALSE(scratch::Exists(volume / kHostile)); // no half copy fills the disk

    EXPECT_FALSE(LibCopy((source + "/big").c_str(), (volume / "big").c_str()));
    EXPECT_FALSE(scratch::Exists(volume / "big"));
}

TEST(LibFile, UnlinkRemovesHostileTreesAndForgetsTheirStoredAttributes)
{
    scratch::Dir dir;
    std::string tree = dir / kHostile;
    ASSERT_TRUE(Libmkdir(tree.c_str()));
    MakeTree(tree);
    std::string link = tree + "/link";
    struct stat st;
    // lstat gives the link's own node rather than its target's, which is how the store keys the
    // link's attributes.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    std::vector<AttributeStore::Attribute> stored;
    ASSERT_EQ(AttributeStore::Read(st, link, &stored), B_OK);
    EXPECT_FALSE(stored.empty());
    EXPECT_TRUE(LibUnlink(tree.c_str()));
    EXPECT_FALSE(scratch::Exists(tree));
    // The old stat data is reused after the node is gone; an empty result shows the store entry
    // was dropped with the tree.
    ASSERT_EQ(AttributeStore::Read(st, link, &stored), B_OK);
    EXPECT_TRUE(stored.empty());          // a new node of that number will not inherit them
    // Unlinking a path that no longer exists counts as success; only an empty path fails.
    EXPECT_TRUE(LibUnlink(tree.c_str())); // nothing left to remove
    ExpectNothingRan(dir.Path());
    EXPECT_FALSE(LibUnlink(""));
}

TEST(LibFile, SymLinkReplacesAnEntryButNeverFillsAFolder)
{
    scratch::Dir dir;
    std::string link = dir / kHostile;
    // A target starting with a dash checks that the text is passed through literally, not as an
    // option.
    EXPECT_TRUE(LibSymLink(("-target " + kHostile).c_str(), link.c_str()));
    EXPECT_EQ(LinkTarget(link), "-target " + kHostile);
    EXPECT_TRUE(LibSymLink("second", link.c_str()));
    EXPECT_EQ(LinkTarget(link), "second");
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    EXPECT_TRUE(LibSymLink("third", (dir / "file").c_str()));
    EXPECT_EQ(LinkTarget(dir / "file"), "third");
    // A link to a folder is replaced itself, not filled.
    ASSERT_TRUE(Libmkdir((dir / "folder").c_str()));
    // to-folder is a link to a real folder, so the next call must replace the link and not create
    // a new link inside the folder.
    EXPECT_TRUE(LibSymLink((dir / "folder").c_str(), (dir / "to-folder").c_str()));
    EXPECT_TRUE(LibSymLink("fourth", (dir / "to-folder").c_str()));
    EXPECT_EQ(LinkTarget(dir / "to-folder"), "fourth");
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    // A real folder in the way is a failure, and stays as it was.
    EXPECT_FALSE(LibSymLink("fifth", (dir / "folder").c_str()));
    // symlink_status reports on the entry itself, so a link left at "folder" would not pass as a
    // directory.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "folder")));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    ExpectNothingRan(dir.Path());
}

TEST(LibFile, MimesetIdentifiesEveryEntryOfATree)
{
    scratch::Dir dir;
    std::string tree = dir / kHostile;
    ASSERT_TRUE(scratch::WriteFile(tree + "/" + kHostile, "plain words\n"));
    ASSERT_TRUE(LibSetMimeType((tree + "/" + kHostile).c_str(), "application/x-wrong"));
    // Libmimeset works down the tree: the folder gets the directory type and the file's wrong type
    // is replaced by text/plain.
    EXPECT_TRUE(Libmimeset(tree.c_str()));
    EXPECT_EQ(GetAttr(tree, "BEOS:TYPE"), TypeIdentifier::kDirectoryType);
    EXPECT_EQ(GetAttr(tree + "/" + kHostile, "BEOS:TYPE"), "text/plain");
    EXPECT_FALSE(Libmimeset((dir / "missing").c_str()));
}

TEST(LibFile, SetFileTypeSetsTypeAndPreferredApplication)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "doc", "x"));
    EXPECT_TRUE(LibSetFileType((dir / "doc").c_str(), "text/x-velq", "application/x-vnd.test"));
    EXPECT_EQ(GetAttr(dir / "doc", "BEOS:TYPE"), "text/x-velq");
    EXPECT_EQ(GetAttr(dir / "doc", "BEOS:PREF_APP"), "application/x-vnd.test");
    EXPECT_TRUE(LibSetMimeType((dir / "doc").c_str(), "text/plain"));
    EXPECT_EQ(GetAttr(dir / "doc", "BEOS:TYPE"), "text/plain");
    // A type with spaces is refused, as is a missing file.
    EXPECT_FALSE(LibSetMimeType((dir / "doc").c_str(), "not a type"));
    EXPECT_FALSE(LibSetMimeType((dir / "missing").c_str(), "text/plain"));
    // The test program has no signature of its own: the type is set, the answer false.
    EXPECT_FALSE(LibSetFileType((dir / "doc").c_str(), "text/x-other", nullptr));
    EXPECT_EQ(GetAttr(dir / "doc", "BEOS:TYPE"), "text/x-other");
}

TEST(LibFile, OpenEntryHandsTheExactPathToTheDesktop)
{
    scratch::Dir dir;
    std::string record = dir / "opened";
    // The script writes to a temporary name and then renames it, so the polling loop never reads a
    // half-written record.
    ASSERT_TRUE(scratch::WriteFile(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                                             record + ".tmp' && /bin/mv '" +
                                                             record + ".tmp' '" + record + "'\n"));
    chmod((dir / "bin/xdg-open").c_str(), 0755);
    std::string target = dir / kHostile;
    ASSERT_TRUE(Libmkdir(target.c_str()));
    // A missing entry fails before any opener is looked up, so no PATH change is needed for this
    // check.
    EXPECT_FALSE(LibOpenEntry((dir / "missing").c_str()));

    const char* oldPath = getenv("PATH");
    std::string saved = oldPath != nullptr ? oldPath : "";
    // PATH holds only the script's folder during the call and is restored right after, before any
    // assertion can return early.
    setenv("PATH", (dir / "bin").c_str(), 1);
    bool opened = LibOpenEntry(target.c_str());
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(opened);
    // Polls up to 500 times at 10 ms, about five seconds in all.
    for (int i = 0; i < 500 && !scratch::Exists(record); i++)
        usleep(10000);
    EXPECT_EQ(scratch::ReadFile(record), target);
    ExpectNothingRan(dir.Path());
}

TEST(LibFile, OpenEntryFallsBackToGioThenTheFileManagerOverTheSessionBus)
{
    scratch::Dir dir;
    std::string record = dir / "opened";
    std::string target = dir / "Folder 1";
    ASSERT_TRUE(Libmkdir(target.c_str()));
    // A stand-in that writes its arguments, one a line, and ends with the given status.
    auto standIn = [&](const std::string& folder, const char* name, int status) {
        std::string path = dir / (folder + "/" + name);
        ASSERT_TRUE(scratch::WriteFile(
            path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp' && /bin/mv '" + record +
                      ".tmp' '" + record + "'\nexit " + std::to_string(status) + "\n"));
        chmod(path.c_str(), 0755);
    };
    standIn("gio", "gio", 0);
    standIn("bus", "dbus-send", 0);
    standIn("broken", "dbus-send", 1);
    ASSERT_TRUE(Libmkdir((dir / "none").c_str()));

    const char* oldPath = getenv("PATH");
    std::string savedPath = oldPath != nullptr ? oldPath : "";
    const char* oldBus = getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string savedBus = oldBus != nullptr ? oldBus : "";
    // The bus address is pointed at a path that does not exist for the whole test, then restored
    // or unset at the end.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    // The old record is removed first so the wait sees only this call's output, and the wait is
    // skipped when the call already reported failure.
    auto openWith = [&](const char* folder) {
        std::remove(record.c_str());
        setenv("PATH", (dir / folder).c_str(), 1);
        bool opened = LibOpenEntry(target.c_str());
        setenv("PATH", savedPath.c_str(), 1);
        for (int i = 0; opened && i < 500 && !scratch::Exists(record); i++)
            usleep(10000);
        return opened;
    };

    EXPECT_TRUE(openWith("gio"));
    // gio is expected to be called as "gio open" with the exact target path.
    EXPECT_EQ(scratch::ReadFile(record), "open\n" + target + "\n");

    EXPECT_TRUE(openWith("bus"));
    std::string call = scratch::ReadFile(record);
    EXPECT_NE(call.find("\n--dest=org.freedesktop.FileManager1\n"), std::string::npos) << call;
    EXPECT_NE(call.find("\norg.freedesktop.FileManager1.ShowFolders\n"), std::string::npos);
    // The space in "Folder 1" must appear percent-encoded as %20 in the file URI passed to
    // ShowFolders.
    EXPECT_NE(call.find("\narray:string:file://" + dir.Path() + "/Folder%201\n"), std::string::npos)
        << call;

    // A file manager that does not answer, or no opener at all: the caller must tell.
    EXPECT_FALSE(openWith("broken"));
    EXPECT_FALSE(openWith("none"));
    // The bus variable is restored only if it was set before; otherwise it is removed so the
    // environment ends as it started.
    if (oldBus != nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
