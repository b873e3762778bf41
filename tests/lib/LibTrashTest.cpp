/*
 * Checks LibTrash, which moves entries into the Trash, and LibDuplicate, which renames them aside;
 * both pick names from the LibCopyName series. Trash tests run in a fixture that empties the Trash
 * folder first. They then check the moved data, the .trashinfo record for each entry under
 * Trash::InfoFolder, and that records and entries still match one to one. Names full of shell
 * syntax, newlines and multibyte characters, folders holding links with attributes, clashes,
 * replacement and moves from another file system are covered, along with the paths both calls must
 * refuse.
 */
#include "LibFile.h"

#include "Node.h"
#include "Path.h"
#include "Scratch.h"
#include "TestMount.h"
#include "Trash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Starts with a dash and holds quotes, variables, both forms of command substitution, a backslash,
// a newline and multibyte characters. The tests check that no pwned file appears, which would show
// the substitutions had run.
const std::string kHostile = "-rf \"dq\" 'sq' $HOME $(touch pwned) `touch pwned2` back\\slash\n"
                             "line \xC3\xBCn\xC3\xAF \xE5\x90\x8D";

class LibTrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the whole Trash folder so every test starts with no entries and no records, and
        // each name series starts from the plain name.
        std::string trash;
        ASSERT_EQ(Trash::GetFolder(&trash, false), B_OK);
        fs::remove_all(trash);
    }

    static std::string InTrash(const std::string& name) { return Trash::TrashPath(name.c_str()); }
    static std::string Record(const std::string& name)
    {
        return scratch::ReadFile(Trash::InfoFolder() + "/" + name + ".trashinfo");
    }
    // Every entry of the Trash has its record, and every record its entry.
    static void ExpectRecordsMatchEntries()
    {
        // Each entry's record name is its file name plus .trashinfo. Since distinct entries give
        // distinct record names, equal counts also mean no record lacks an entry.
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(Trash::FilesFolder())) {
            entries++;
            EXPECT_TRUE(fs::exists(Trash::InfoFolder() + "/" + entry.path().filename().string() +
                                   ".trashinfo"))
                << entry.path();
        }
        size_t records = 0;
        for (const auto& record : fs::directory_iterator(Trash::InfoFolder())) {
            (void)record;
            records++;
        }
        EXPECT_EQ(entries, records);
    }
};

std::string GetAttr(const std::string& path, const char* name)
{
    BNode node(path.c_str());
    std::string value;
    if (node.InitCheck() != B_OK || node.ReadAttrString(name, &value) != B_OK)
        return "<none>";
    return value;
}

} // namespace

TEST(LibCopyName, SeriesIsCopyThenNumbered)
{
    // Number 0 gives the bare copy suffix, and any other number follows it after a space.
    EXPECT_STREQ(LibCopyName("Notes", 0).String(), "Notes copy");
    EXPECT_STREQ(LibCopyName("Notes", 1).String(), "Notes copy 1");
    EXPECT_STREQ(LibCopyName("Notes", 12).String(), "Notes copy 12");
    EXPECT_STREQ(LibCopyName("a b.txt", 2).String(), "a b.txt copy 2");
}

TEST_F(LibTrashTest, TrashedEntryHasARecordOfWhereItWas)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes", "n"));
    EXPECT_TRUE(LibTrash(BPath((dir / "Notes").c_str())));
    EXPECT_FALSE(scratch::Exists(dir / "Notes"));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes")), "n");
    std::string record = Record("Notes");
    // The record must begin with the header line and the encoded original path, and hold a
    // deletion date line further on.
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + Trash::EncodePath(dir / "Notes") + "\n", 0), 0u)
        << record;
    EXPECT_NE(record.find("\nDeletionDate="), std::string::npos);
    ExpectRecordsMatchEntries();
}

TEST_F(LibTrashTest, ClashingNamesTakeTheNextNameOfTheSeries)
{
    scratch::Dir dir;
    // Four entries of one name take the plain name, then copy, copy 1 and copy 2, each keeping its
    // own round's content.
    for (int round = 0; round < 4; round++) {
        ASSERT_TRUE(scratch::WriteFile(dir / "Notes", std::to_string(round)));
        EXPECT_TRUE(LibTrash(BPath((dir / "Notes").c_str())));
    }
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes")), "0");
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes copy")), "1");
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes copy 1")), "2");
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes copy 2")), "3");
    ExpectRecordsMatchEntries();
}

TEST_F(LibTrashTest, ALeftoverRecordAlsoTakesItsName)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes", "n"));
    // A record with no entry, written straight through Trash::WriteInfo, reserves its name too.
    // The new entry goes to Notes copy and the old record stays, so records and entries no longer
    // match and the match check is left out.
    ASSERT_EQ(Trash::WriteInfo("Notes", "/elsewhere/Notes", 0, false), B_OK);
    EXPECT_TRUE(LibTrash(BPath((dir / "Notes").c_str())));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes copy")), "n");
    EXPECT_NE(Record("Notes").find("/elsewhere/Notes"), std::string::npos);
}

TEST_F(LibTrashTest, ReplaceOverwritesTheEntryOfTheSameName)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes/old", "old"));
    // A folder is trashed first, then a file of the same name with replace on, which must take the
    // folder's place rather than a copy name.
    EXPECT_TRUE(LibTrash(BPath((dir / "Notes").c_str())));
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes", "new"));
    EXPECT_TRUE(LibTrash(BPath((dir / "Notes").c_str()), true));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes")), "new");
    EXPECT_FALSE(scratch::Exists(InTrash("Notes copy")));
    ExpectRecordsMatchEntries();
}

TEST_F(LibTrashTest, HostileNamesAreTrashedAsData)
{
    scratch::Dir dir;
    std::string path = dir / kHostile;
    // The hostile name is a folder here, holding a relative link that carries an attribute.
    ASSERT_TRUE(scratch::WriteFile(path + "/inner", "i"));
    ASSERT_TRUE(LibSymLink("inner", (path + "/link").c_str()));
    BNode link((path + "/link").c_str());
    std::string tag = "tag";
    ASSERT_EQ(link.WriteAttrString("InstallBy", &tag), B_OK);
    EXPECT_TRUE(LibTrash(BPath(path.c_str())));
    // A missing path must return false.
    EXPECT_TRUE(LibTrash(BPath(dir.Path().c_str(), "missing")) == false);
    // A file of the same hostile name then takes the copy name.
    ASSERT_TRUE(scratch::WriteFile(path, "second"));
    EXPECT_TRUE(LibTrash(BPath(path.c_str())));
    EXPECT_EQ(scratch::ReadFile(InTrash(kHostile) + "/inner"), "i");
    EXPECT_EQ(GetAttr(InTrash(kHostile) + "/link", "InstallBy"), "tag");
    EXPECT_EQ(scratch::ReadFile(InTrash(kHostile + " copy")), "second");
    EXPECT_NE(Record(kHostile).find("Path=" + Trash::EncodePath(path) + "\n"), std::string::npos);
    ExpectRecordsMatchEntries();
    EXPECT_FALSE(scratch::Exists("pwned"));
    EXPECT_FALSE(scratch::Exists(dir / "pwned"));
}

TEST_F(LibTrashTest, EntriesOfAnotherFileSystemAreCopiedInWithTheirRecords)
{
    // A small tmpfs puts the source on another file system, and the test is skipped when it cannot
    // be mounted.
    TestMount volume("tmpfs", "size=1m");
    SKIP_UNLESS_MOUNTED(volume);
    std::string path = volume / "Notes";
    ASSERT_TRUE(scratch::WriteFile(path + "/a", "a"));
    BNode node(path.c_str());
    std::string tag = "tag";
    ASSERT_EQ(node.WriteAttrString("InstallBy", &tag), B_OK);
    // The folder must arrive with its contents and attribute, and vanish from the volume.
    EXPECT_TRUE(LibTrash(BPath(path.c_str())));
    EXPECT_FALSE(scratch::Exists(path));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes") + "/a"), "a");
    EXPECT_EQ(GetAttr(InTrash("Notes"), "InstallBy"), "tag");

    // Later moves and a replacing move from the volume follow the same naming rules.
    ASSERT_TRUE(scratch::WriteFile(path, "again"));
    EXPECT_TRUE(LibTrash(BPath(path.c_str())));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes copy")), "again");
    ASSERT_TRUE(scratch::WriteFile(path, "replacing"));
    EXPECT_TRUE(LibTrash(BPath(path.c_str()), true));
    EXPECT_EQ(scratch::ReadFile(InTrash("Notes")), "replacing");
    ExpectRecordsMatchEntries();
}

TEST(LibDuplicate, RenamesAsideToTheFirstFreeNameOfTheSeries)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "App", "1"));
    // Unlike the Trash, the renamed entry stays in the same folder, and the original name becomes
    // free.
    EXPECT_TRUE(LibDuplicate((dir / "App").c_str()));
    EXPECT_FALSE(scratch::Exists(dir / "App"));
    EXPECT_EQ(scratch::ReadFile(dir / "App copy"), "1");

    ASSERT_TRUE(scratch::WriteFile(dir / "App", "2"));
    EXPECT_TRUE(LibDuplicate((dir / "App").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / "App copy 1"), "2");

    // A dangling link holds its name too: it is never overwritten.
    ASSERT_EQ(symlink("nowhere", (dir / "App copy 2").c_str()), 0);
    // App copy 2 is taken by the dangling link, so this rename skips to App copy 3 and leaves the
    // link in place.
    ASSERT_TRUE(scratch::WriteFile(dir / "App", "3"));
    EXPECT_TRUE(LibDuplicate((dir / "App").c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / "App copy 3"), "3");
    EXPECT_TRUE(fs::is_symlink(dir / "App copy 2"));
    EXPECT_EQ(scratch::ReadFile(dir / "App copy"), "1");
}

TEST(LibDuplicate, HostileNamesAndFoldersKeepTheirContentsAndAttributes)
{
    scratch::Dir dir;
    std::string path = dir / kHostile;
    ASSERT_TRUE(scratch::WriteFile(path + "/inner", "i"));
    ASSERT_TRUE(LibSymLink("inner", (path + "/link").c_str()));
    BNode link((path + "/link").c_str());
    std::string tag = "tag";
    ASSERT_EQ(link.WriteAttrString("InstallBy", &tag), B_OK);
    // The folder is renamed together with its contents and the attribute on the inner link.
    EXPECT_TRUE(LibDuplicate(path.c_str()));
    EXPECT_EQ(scratch::ReadFile(path + " copy/inner"), "i");
    EXPECT_EQ(GetAttr(path + " copy/link", "InstallBy"), "tag");
    EXPECT_FALSE(scratch::Exists(path));
    EXPECT_FALSE(scratch::Exists(dir / "pwned"));
}

TEST(LibDuplicate, MissingOrUnusablePathsChangeNothing)
{
    scratch::Dir dir;
    // A missing leaf, a missing parent folder, an empty path and a null path all return false.
    EXPECT_FALSE(LibDuplicate((dir / "missing").c_str()));
    EXPECT_FALSE(LibDuplicate((dir / "no/folder").c_str()));
    EXPECT_FALSE(LibDuplicate(""));
    EXPECT_FALSE(LibDuplicate(nullptr));
    // A leaf so long that no name of the series fits.
    std::string longLeaf(252, 'x');
    // 252 characters plus the five of " copy" make 257, so even the first name of the series is
    // refused and the file must stay as it was.
    ASSERT_TRUE(scratch::WriteFile(dir / longLeaf, "keep"));
    EXPECT_FALSE(LibDuplicate((dir / longLeaf).c_str()));
    EXPECT_EQ(scratch::ReadFile(dir / longLeaf), "keep");
}
