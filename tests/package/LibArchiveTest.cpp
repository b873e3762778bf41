/*
 * Tests the archive helpers end to end against real folders. LibFindEnvFile looks a name up in the
 * folders listed in an environment variable. LibZip and LibUnzip round-trip trees, keep symlinks,
 * refuse bad arguments, and leave no archive behind on failure. Unpacking refuses any archive
 * holding an entry that would land outside the destination, and it needs no external tool.
 * EnvGuard scopes changes to environment variables, and Snapshot compares whole trees before and
 * after.
 */
#include "LibArchive.h"

#include "ArchiveFixtures.h"
#include "Node.h"
#include "Path.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

using fixtures::EnvGuard;
using fixtures::Snapshot;

namespace
{

// A folder holding a file named name in each of the folders listed.
struct SearchFolders {
    // A fresh scratch root with three sibling folders whose paths are used as the entries of a
    // colon-separated search list.
    scratch::Dir root{"search"};
    std::string a = root / "a", b = root / "b", c = root / "c";
    // The constructor creates all three folders, so every test starts with existing, empty folders
    // and decides itself which ones hold the name.
    SearchFolders()
    {
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        std::filesystem::create_directories(c);
    }
};

} // namespace

// With the list a:b:c, a hit only in a is not found, which shows that the first listed folder is
// never searched.
TEST(LibFindEnvFile, SkipsTheFirstOfSeveralFolders)
{
    SearchFolders folders;
    scratch::WriteFile(folders.a + "/tool", "a");
    EnvGuard guard("VQ_TEST_PATH", (folders.a + ":" + folders.b + ":" + folders.c).c_str());
    BPath result;
    EXPECT_FALSE(LibFindEnvFile("VQ_TEST_PATH", "tool", result));

    // Only c holds the name, so c is returned: the search goes past the empty b.
    scratch::WriteFile(folders.c + "/tool", "c");
    ASSERT_TRUE(LibFindEnvFile("VQ_TEST_PATH", "tool", result));
    EXPECT_STREQ(result.Path(), (folders.c + "/tool").c_str());

    // Now both b and c hold it, and b wins because it comes earlier in the list among the folders
    // that are searched.
    scratch::WriteFile(folders.b + "/tool", "b");
    ASSERT_TRUE(LibFindEnvFile("VQ_TEST_PATH", "tool", result));
    EXPECT_STREQ(result.Path(), (folders.b + "/tool").c_str());
}

// A list with no separator is one folder, and a directory named tool counts as a match just like a
// file.
TEST(LibFindEnvFile, SearchesALoneFolderAndAnyKindOfEntry)
{
    SearchFolders folders;
    std::filesystem::create_directories(folders.a + "/tool");
    EnvGuard guard("VQ_TEST_PATH", folders.a.c_str());
    BPath result;
    ASSERT_TRUE(LibFindEnvFile("VQ_TEST_PATH", "tool", result));
    EXPECT_STREQ(result.Path(), (folders.a + "/tool").c_str());
    EXPECT_FALSE(LibFindEnvFile("VQ_TEST_PATH", "other", result));
}

// Each braced block ends its guard before the next case starts.
TEST(LibFindEnvFile, UnsetVariableAndEmptyFoldersFindNothing)
{
    BPath result;
    {
        EnvGuard guard("VQ_TEST_PATH", nullptr);
        EXPECT_FALSE(LibFindEnvFile("VQ_TEST_PATH", "tool", result));
    }
    {
        // Empty folders never mean the root or the current folder.
        EnvGuard guard("VQ_TEST_PATH", "::");
        // The name tmp is chosen so that a reading of an empty entry as the root would produce a
        // hit.
        EXPECT_FALSE(LibFindEnvFile("VQ_TEST_PATH", "tmp", result));
    }
    // A null variable name and an empty file name both answer false, even with PATH, which is
    // normally set.
    EXPECT_FALSE(LibFindEnvFile(nullptr, "tool", result));
    EXPECT_FALSE(LibFindEnvFile("PATH", "", result));
}

// The tree mixes a nested file carrying the hostile name, a plain file, an empty folder and a
// relative symlink, so the snapshot comparison covers every kind of entry.
TEST(LibZip, RoundTripKeepsTreeAndLinksOnAHostileName)
{
    scratch::Dir work;
    const std::string leaf = fixtures::kHostileName;
    const std::string item = work / leaf;
    scratch::WriteFile(item + "/sub/" + leaf, "inner");
    scratch::WriteFile(item + "/plain", "plain");
    std::filesystem::create_directories(item + "/empty");
    std::filesystem::create_symlink("sub/" + leaf, item + "/link");
    const auto before = Snapshot(item);

    // The archive name starts with a dash, so it must be taken as a name and not as an option.
    const std::string archive = work / ("-" + leaf + ".zip");
    ASSERT_TRUE(LibZip(archive.c_str(), item.c_str(), 9));
    std::filesystem::create_directories(work / "out");
    ASSERT_TRUE(LibUnzip(archive.c_str(), (work / "out").c_str()));
    // The archive stores the item's own folder name as its top entry, so the unpacked copy appears
    // under out/ with that name.
    EXPECT_EQ(Snapshot(work / "out/" + leaf), before);
    // The link must come back as a link and not as a copy of its target.
    EXPECT_TRUE(std::filesystem::is_symlink(work / "out/" + leaf + "/link"));
}

TEST(LibZip, AttributesInsideItemsAreNotCarried)
{
    // The tool stores no extended attributes: only the tree survives, which is why the
    // engine re-applies an item's own attributes itself.
    scratch::Dir work;
    const std::string item = work / "item";
    scratch::WriteFile(item + "/file", "data");
    BNode node((item + "/file").c_str());
    // Four bytes are written so that the terminating NUL of "abc" is included.
    ASSERT_EQ(node.WriteAttr("Note", B_STRING_TYPE, 0, "abc", 4), 4);
    const std::string archive = work / "item.zip";
    ASSERT_TRUE(LibZip(archive.c_str(), item.c_str(), 6));
    std::filesystem::create_directories(work / "out");
    ASSERT_TRUE(LibUnzip(archive.c_str(), (work / "out").c_str()));
    EXPECT_EQ(Snapshot(work / "out/item"), Snapshot(item));
    char value[16];
    BNode copy((work / "out/item/file").c_str());
    // A negative result means the attribute is absent on the unpacked copy.
    EXPECT_LT(copy.ReadAttr("Note", B_STRING_TYPE, 0, value, sizeof(value)), 0);
}

TEST(LibZip, RejectsBadArgumentsAndMissingSources)
{
    scratch::Dir work;
    scratch::WriteFile(work / "f", "x");
    // Levels 10 and -1 are refused, while 0, 6 and 9 succeed elsewhere, so the accepted range is 0
    // to 9.
    EXPECT_FALSE(LibZip((work / "a.zip").c_str(), (work / "f").c_str(), 10));
    EXPECT_FALSE(LibZip((work / "a.zip").c_str(), (work / "f").c_str(), -1));
    EXPECT_FALSE(LibZip((work / "a.zip").c_str(), (work / "missing").c_str(), 9));
    // None of the failed calls leaves a partial archive.
    EXPECT_FALSE(scratch::Exists(work / "a.zip"));
    EXPECT_FALSE(LibZip(nullptr, (work / "f").c_str(), 9));
    // The one-argument form also fails when the archive is missing.
    EXPECT_FALSE(LibUnzip((work / "missing.zip").c_str()));
}

TEST(LibUnzip, UnpacksIntoTheArchivesFolderByDefault)
{
    scratch::Dir work;
    scratch::WriteFile(work / "src/item", "payload");
    // Level 0 is accepted.
    ASSERT_TRUE(LibZip((work / "a.zip").c_str(), (work / "src/item").c_str(), 0));
    // With no destination, the contents land beside the archive: unpacking a.zip gives work/item.
    ASSERT_TRUE(LibUnzip((work / "a.zip").c_str()));
    EXPECT_EQ(scratch::ReadFile(work / "item"), "payload");
}

TEST(LibUnzip, RefusesEntriesThatClimbOutOrAreAbsolute)
{
    scratch::Dir work;
    const std::string absolute = work / "abs-evil";
    // Every archive holds at least one entry that escapes, whether through .., an absolute path or
    // a backslash-separated form. The first and last archives also hold a harmless item/ok, which
    // must not be written either.
    const std::vector<std::vector<fixtures::ZipEntry>> archives = {
        {{"item/ok", "ok"}, {"../evil", "x"}},
        {{"item/../../evil", "x"}},
        {{"..", "x"}},
        {{"item/..", "x"}},
        {{absolute, "x"}},
        {{"..\\evil", "x", true}},
        {{"item\\..\\..\\evil", "x", true}},
        {{"item/ok", "ok"}, {"item/..\\..\\evil", "x", true}},
    };
    // The destination lies two levels down, so a climb of one or two levels would reach a/b/evil
    // or a/evil, and a deeper one would reach work/evil.
    std::filesystem::create_directories(work / "a/b/into");
    for (size_t i = 0; i < archives.size(); i++) {
        SCOPED_TRACE(i);
        const std::string archive = work / "a/b/bad.zip";
        ASSERT_TRUE(scratch::WriteFile(archive, fixtures::MakeZip(archives[i])));
        EXPECT_FALSE(LibUnzip(archive.c_str(), (work / "a/b/into").c_str()));
        // An empty destination shows that the whole archive is refused before any entry is
        // written.
        EXPECT_TRUE(std::filesystem::is_empty(work / "a/b/into"));
        EXPECT_FALSE(scratch::Exists(work / "a/b/evil"));
        EXPECT_FALSE(scratch::Exists(work / "a/evil"));
        EXPECT_FALSE(scratch::Exists(work / "evil"));
        EXPECT_FALSE(scratch::Exists(absolute));
    }
}

// Dots that are not a whole ".." component and a newline inside a name are ordinary characters and
// are unpacked as written.
TEST(LibUnzip, AcceptsHarmlessDotsAndControlCharacters)
{
    scratch::Dir work;
    const std::string archive = work / "fine.zip";
    ASSERT_TRUE(scratch::WriteFile(
        archive,
        fixtures::MakeZip({{"item/..hidden", "1"}, {"item/a..b", "2"}, {"item/x\n..", "3"}})));
    ASSERT_TRUE(LibUnzip(archive.c_str(), work.Path().c_str()));
    EXPECT_EQ(scratch::ReadFile(work / "item/..hidden"), "1");
    EXPECT_EQ(scratch::ReadFile(work / "item/a..b"), "2");
    EXPECT_EQ(scratch::ReadFile(work / "item/x\n.."), "3");
}

// The pattern a[1].zip would match a1.zip, which holds junk. Success with the right payload shows
// that the name is taken literally.
TEST(LibUnzip, ArchiveNamesWithWildcardsAreJustNames)
{
    scratch::Dir work;
    scratch::WriteFile(work / "src/item", "payload");
    scratch::WriteFile(work / "a1.zip", "not an archive: a pattern must not reach it");
    ASSERT_TRUE(LibZip((work / "a[1].zip").c_str(), (work / "src/item").c_str(), 9));
    EXPECT_TRUE(LibUnzip((work / "a[1].zip").c_str()));
    EXPECT_EQ(scratch::ReadFile(work / "item"), "payload");
}

TEST(LibUnzip, CorruptArchivesFail)
{
    scratch::Dir work;
    scratch::WriteFile(work / "junk.zip", "this is not an archive at all");
    EXPECT_FALSE(LibUnzip((work / "junk.zip").c_str()));
    // The noise keeps the archive larger than 2000 bytes, so the cut removes the end of the file,
    // including the central directory.
    std::string truncated = fixtures::MakeZip({{"item", fixtures::NoiseBytes(4000)}});
    scratch::WriteFile(work / "cut.zip", truncated.substr(0, 2000));
    EXPECT_FALSE(LibUnzip((work / "cut.zip").c_str()));
}

// good.zip is built before PATH is emptied. Afterwards zipping fails without leaving a file, while
// unpacking still works, so unpacking does not depend on a tool found through PATH.
TEST(LibArchiveTools, MissingZipAnswersFalseAndUnpackingNeedsNoTool)
{
    scratch::Dir work;
    scratch::Dir empty{"emptypath"};
    scratch::WriteFile(work / "item", "payload");
    ASSERT_TRUE(LibZip((work / "good.zip").c_str(), (work / "item").c_str(), 9));
    EnvGuard guard("PATH", empty.Path().c_str());
    EXPECT_FALSE(LibZip((work / "new.zip").c_str(), (work / "item").c_str(), 9));
    EXPECT_FALSE(scratch::Exists(work / "new.zip"));
    std::filesystem::create_directories(work / "out");
    EXPECT_TRUE(LibUnzip((work / "good.zip").c_str(), (work / "out").c_str()));
    EXPECT_EQ(scratch::ReadFile(work / "out/item"), "payload");
}
