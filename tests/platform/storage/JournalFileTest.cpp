/*
 * Tests JournalFile: records whose fields keep tabs, newlines and backslashes, recovery from a
 * last line with no line end, random ids, and Flush on several kinds of path. Records are appended
 * through an open instance and read back with the static Read.
 */
#include "JournalFile.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <unistd.h>

TEST(JournalFile, RecordsKeepTabsNewlinesAndBackslashesAndATornLineIsIgnored)
{
    scratch::Dir dir;
    std::string path = dir / "journal";
    {
        JournalFile journal;
        ASSERT_EQ(journal.Open(path), B_OK);
        ASSERT_EQ(journal.Append({"placed", "a\tb\nc\\d", ""}), B_OK);
        ASSERT_EQ(journal.Append({"ok", "0"}, false), B_OK);
        EXPECT_EQ(journal.Count(), 2);
    }
    // A record cut short by a power cut has no line end.
    std::ofstream(path, std::ios::app) << "placed\t/half";
    std::vector<JournalFile::Record> records;
    // Read drops the unterminated last line, so only the two complete records come back.
    ASSERT_EQ(JournalFile::Read(path, &records), B_OK);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (JournalFile::Record{"placed", "a\tb\nc\\d", ""}));
    EXPECT_EQ(records[1], (JournalFile::Record{"ok", "0"}));

    // Opening again cuts the torn record off and appends.
    JournalFile again;
    ASSERT_EQ(again.Open(path), B_OK);
    // Open cuts off the torn tail first, so "end" becomes the third record instead of being glued
    // onto "placed\t/half".
    ASSERT_EQ(again.Append({"end"}), B_OK);
    ASSERT_EQ(JournalFile::Read(path, &records), B_OK);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.back(), (JournalFile::Record{"end"}));
    EXPECT_NE(JournalFile::Read(dir / "missing", &records), B_OK);
}

TEST(JournalFile, UniqueIdsAreThirtyTwoHexDigitsAndDiffer)
{
    std::set<std::string> ids;
    for (int i = 0; i < 100; i++) {
        std::string id = JournalFile::UniqueId();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        ids.insert(id);
    }
    // A hundred distinct ids show that no id repeated across the draws.
    EXPECT_EQ(ids.size(), 100u);
}

TEST(JournalFile, FlushTakesFilesFoldersAndLinksAndFailsForWhatIsNotThere)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "copy", "kept"));
    ASSERT_EQ(symlink("copy", (dir / "link").c_str()), 0);
    const struct {
        std::string path;
        status_t expected;
    } cases[] = {{dir / "copy", B_OK},
                 {dir / "link", B_OK},
                 {dir.Path(), B_OK},
                 {dir / "missing", B_ENTRY_NOT_FOUND}};
    // Flush accepts a file, a link to it and a folder, while a missing path gives
    // B_ENTRY_NOT_FOUND.
    for (const auto& c : cases)
        EXPECT_EQ(JournalFile::Flush(c.path), c.expected) << c.path;
}
