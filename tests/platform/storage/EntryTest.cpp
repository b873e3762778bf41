/*
 * Exercises BPath, BEntry, entry_ref, BDirectory, BSymLink, BFile and create_directory against
 * real files in a fresh scratch::Dir per test, so results do not depend on test order. Raw POSIX
 * calls such as symlink, stat and realpath build or inspect state independently of the classes
 * under test. This lets each expectation be checked against the file system itself.
 */
#include "Entry.h"
#include "Directory.h"
#include "File.h"
#include "Path.h"
#include "Scratch.h"
#include "SymLink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Path, NormalisesAndSplitsLeaf)
{
    // The folder "/a//b/./c/../d/" joined with "e" loses the doubled slash and the ".", lets
    // "c/.." cancel out and drops the trailing slash, giving "/a/b/d/e".
    BPath path("/a//b/./c/../d/", "e");
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_STREQ(path.Path(), "/a/b/d/e");
    EXPECT_STREQ(path.Leaf(), "e");
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/a/b/d");
    // The root has an empty leaf and no parent, so GetParent reports B_ENTRY_NOT_FOUND.
    BPath root("/");
    EXPECT_STREQ(root.Leaf(), "");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    // A leaf that is itself absolute cannot be joined to a folder, and an empty path is refused as
    // well.
    EXPECT_EQ(BPath("/x", "/abs").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
    // A default BPath is uninitialised, and its Path() is null.
    EXPECT_EQ(BPath().Path(), nullptr);
    ASSERT_EQ(parent.Append("f/g"), B_OK);
    EXPECT_STREQ(parent.Path(), "/a/b/d/f/g");
}

TEST(Path, NormalizeResolvesLinksInTheFolderPart)
{
    scratch::Dir dir;
    ASSERT_EQ(create_directory((dir / "real").c_str(), 0755), B_OK);
    ASSERT_EQ(symlink("real", (dir / "alias").c_str()), 0);
    // The third argument asks for normalisation, which resolves the "alias" link to "real"; the
    // expected text comes from realpath, so a scratch folder reached through a linked temp folder
    // still compares equal.
    BPath path((dir / "alias").c_str(), "leaf", true);
    ASSERT_EQ(path.InitCheck(), B_OK);
    char* real = realpath((dir / "real").c_str(), nullptr);
    EXPECT_EQ(std::string(path.Path()), std::string(real) + "/leaf");
    free(real);
    // Resolving links needs the folder to exist, so a missing folder gives B_ENTRY_NOT_FOUND.
    EXPECT_EQ(BPath((dir / "missing").c_str(), "leaf", true).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Entry, ValidWhenTheFolderExistsEvenIfTheEntryDoesNot)
{
    scratch::Dir dir;
    // An entry is valid as long as its folder exists; the leaf itself may be absent, but a missing
    // folder makes it invalid.
    BEntry entry((dir / "new").c_str());
    EXPECT_EQ(entry.InitCheck(), B_OK);
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(BEntry((dir / "no/new").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Entry, GetRefFillsFolderAndLeafAndRegistersTheFolder)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file name", "x"));
    BEntry entry((dir / "file name").c_str());
    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    struct stat st;
    ASSERT_EQ(stat(dir.Path().c_str(), &st), 0);
    // ref.directory holds the folder's inode number, checked here against stat of the folder.
    EXPECT_EQ(ref.directory, ino_t64(st.st_ino));
    EXPECT_EQ(ref.name, "file name");
    EXPECT_EQ(ref.parentPath, dir.Path());
    // The flattened ref keeps the folder path and the name, so the unflattened copy rebuilds the
    // full path and can construct a working BEntry.
    std::vector<uint8> flat = ref.Flatten();
    entry_ref back;
    ASSERT_EQ(entry_ref::Unflatten(flat.data(), flat.size(), &back), B_OK);
    EXPECT_EQ(back.Path(), dir / "file name");
    BEntry again(&back);
    EXPECT_TRUE(again.Exists());
}

TEST(Entry, LinksAreTakenAsThemselvesUnlessTraversed)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "target", "x"));
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    BEntry link((dir / "link").c_str());
    // Without traversal, the entry is the link itself and not the file it points to.
    EXPECT_TRUE(link.IsSymLink());
    EXPECT_FALSE(link.IsFile());
    BEntry followed((dir / "link").c_str(), true);
    EXPECT_TRUE(followed.IsFile());
    char name[B_FILE_NAME_LENGTH];
    // With traversal, the entry moves to the target, so GetName reports "target" rather than
    // "link".
    ASSERT_EQ(followed.GetName(name), B_OK);
    EXPECT_STREQ(name, "target");
    // A dangling link cannot be followed, so the entry stays on the link, which exists as a link.
    BEntry dangling((dir / "dangling").c_str(), true);
    EXPECT_TRUE(dangling.Exists());
    EXPECT_TRUE(dangling.IsSymLink());
    BSymLink symLink((dir / "link").c_str());
    char target[64];
    // ReadLink returns the length of the stored target text, 6 for "target".
    EXPECT_EQ(symLink.ReadLink(target, sizeof(target)), 6);
    EXPECT_STREQ(target, "target");
    EXPECT_FALSE(symLink.IsAbsolute());
    // Opening a regular file as a BSymLink fails with B_BAD_VALUE.
    EXPECT_EQ(BSymLink((dir / "target").c_str()).InitCheck(), B_BAD_VALUE);
}

TEST(Entry, RenameRefusesToClobberUnlessAsked)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "a", "A"));
    ASSERT_TRUE(scratch::WriteFile(dir / "b", "B"));
    BEntry entry((dir / "a").c_str());
    // Renaming onto an existing name is refused unless the second argument allows replacing it;
    // "b" keeps its content until then.
    EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
    EXPECT_EQ(scratch::ReadFile(dir / "b"), "B");
    EXPECT_EQ(entry.Rename("b", true), B_OK);
    EXPECT_EQ(scratch::ReadFile(dir / "b"), "A");
    // After a rename, the entry refers to its new path, which MoveTo and GetParent below rely on.
    EXPECT_EQ(entry.PathText(), dir / "b");
    BDirectory sub;
    BDirectory folder(dir.Path().c_str());
    ASSERT_EQ(folder.CreateDirectory("sub", &sub), B_OK);
    ASSERT_EQ(entry.MoveTo(&sub, "c"), B_OK);
    EXPECT_EQ(scratch::ReadFile(dir / "sub/c"), "A");
    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    EXPECT_EQ(parent.PathText(), dir / "sub");
}

TEST(Entry, RemoveDeletesFilesLinksAndEmptyFoldersOnly)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "full/file", "x"));
    BEntry full((dir / "full").c_str());
    // Remove refuses a folder that still holds a file; once the file is gone it succeeds, and a
    // further remove finds nothing.
    EXPECT_EQ(full.Remove(), B_DIRECTORY_NOT_EMPTY);
    BEntry file((dir / "full/file").c_str());
    EXPECT_EQ(file.Remove(), B_OK);
    EXPECT_EQ(full.Remove(), B_OK);
    EXPECT_FALSE(full.Exists());
    EXPECT_EQ(full.Remove(), B_ENTRY_NOT_FOUND);
}

TEST(Directory, WalksEntriesAndCreates)
{
    scratch::Dir dir;
    BDirectory folder(dir.Path().c_str());
    ASSERT_EQ(folder.InitCheck(), B_OK);
    BFile file;
    ASSERT_EQ(folder.CreateFile("one", &file), B_OK);
    EXPECT_EQ(file.Write("abc", 3), 3);
    // With the third argument true, CreateFile refuses a name that already exists.
    EXPECT_EQ(folder.CreateFile("one", nullptr, true), B_FILE_EXISTS);
    ASSERT_EQ(folder.CreateDirectory("two", nullptr), B_OK);
    ASSERT_EQ(folder.CreateSymLink("three", "one", nullptr), B_OK);
    EXPECT_EQ(folder.CountEntries(), 3);
    std::vector<std::string> names;
    BEntry entry;
    while (folder.GetNextEntry(&entry) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        entry.GetName(name);
        names.push_back(name);
    }
    // The walk order is not fixed, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "two"}));
    // Rewind restarts iteration after GetNextEntry has run out of entries.
    ASSERT_EQ(folder.Rewind(), B_OK);
    entry_ref ref;
    EXPECT_EQ(folder.GetNextRef(&ref), B_OK);
    EXPECT_EQ(ref.parentPath, dir.Path());
    EXPECT_TRUE(folder.Contains("two"));
    EXPECT_FALSE(folder.Contains("four"));
    // Opening a regular file as a BDirectory gives B_NOT_A_DIRECTORY.
    EXPECT_EQ(BDirectory((dir / "one").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
}

TEST(Directory, CreateDirectoryMakesParentsAndRefusesFiles)
{
    scratch::Dir dir;
    // The missing parents "a" and "a/b" are made too, and repeating the call on an existing folder
    // still succeeds.
    EXPECT_EQ(create_directory((dir / "a/b/c").c_str(), 0755), B_OK);
    struct stat st;
    EXPECT_EQ(stat((dir / "a/b/c").c_str(), &st), 0);
    EXPECT_EQ(create_directory((dir / "a/b/c").c_str(), 0755), B_OK);
    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    // A file standing in the path, or at its end, gives B_NOT_A_DIRECTORY.
    EXPECT_EQ(create_directory((dir / "file/sub").c_str(), 0755), B_NOT_A_DIRECTORY);
    EXPECT_EQ(create_directory((dir / "file").c_str(), 0755), B_NOT_A_DIRECTORY);
}

TEST(File, OpenModesReadWriteSeekAndSize)
{
    scratch::Dir dir;
    std::string path = dir / "f";
    EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_TRUE(file.IsReadable());
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(file.Write("hello world", 11), 11);
    EXPECT_EQ(file.Position(), 11);
    // Seeking -5 from the end of the 11 bytes lands at 6, the start of "world".
    EXPECT_EQ(file.Seek(-5, SEEK_END), 6);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5);
    EXPECT_STREQ(buffer, "world");
    // WriteAt and ReadAt take explicit offsets, so "hello" becomes "Jello".
    EXPECT_EQ(file.WriteAt(0, "J", 1), 1);
    EXPECT_EQ(file.ReadAt(0, buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "Jello");
    EXPECT_EQ(file.SetSize(3), B_OK);
    off_t size = 0;
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(BFile(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(),
              B_FILE_EXISTS);
    // B_ERASE_FILE truncates the file to zero bytes; opened write-only, it cannot be read, so Read
    // returns a negative status.
    BFile erased(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
    ASSERT_EQ(erased.InitCheck(), B_OK);
    EXPECT_FALSE(erased.IsReadable());
    EXPECT_LT(erased.Read(buffer, 1), 0);
    EXPECT_EQ(erased.GetSize(&size), B_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(BFile(dir.Path().c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
}

TEST(File, AttributesOfAFileOpenedThroughALinkAreTheFilesOwn)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "target", "x"));
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    BFile file((dir / "link").c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    std::string value = "v";
    // An attribute written through a file opened via a link lands on the target, so a BNode on the
    // target reads it back.
    ASSERT_EQ(file.WriteAttrString("k", &value), B_OK);
    BNode target((dir / "target").c_str());
    std::string back;
    EXPECT_EQ(target.ReadAttrString("k", &back), B_OK);
    EXPECT_EQ(back, "v");
    // Only the link is removed; the scratch folder takes care of the target.
    BEntry((dir / "link").c_str()).Remove();
}
