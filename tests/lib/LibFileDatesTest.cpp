/*
 * Checks LibCreationDate and LibLastModifiedDate. Their second argument picks local time when true
 * and UTC when false. The tests cover missing entries, both clocks and whether symbolic links are
 * followed. Times are set through BNode in fresh scratch folders and read back field by field.
 */
#include "LibFileDates.h"

#include "Node.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace
{

// Compares all six fields, so a failure names the field that is off.
void ExpectDate(const LibDateTime& date, int32 day, int32 month, int32 year, int32 hours,
                int32 minutes, int32 seconds)
{
    EXPECT_EQ(date.GetDay(), day);
    EXPECT_EQ(date.GetMonth(), month);
    EXPECT_EQ(date.GetYear(), year);
    EXPECT_EQ(date.GetHours(), hours);
    EXPECT_EQ(date.GetMinutes(), minutes);
    EXPECT_EQ(date.GetSeconds(), seconds);
}

// 29 February 2000, 13:14:15 UTC.
constexpr time_t kStamp = 951830055;

} // namespace

TEST(LibFileDates, MissingEntryGivesTheStartOf1970AndSaysSo)
{
    scratch::Dir dir;
    // The newline in this name shows up as '?' in the error line below.
    std::string missing = dir / "gone\nsecond line";
    testing::internal::CaptureStderr();
    LibDateTime created = LibCreationDate(missing.c_str(), true);
    LibDateTime modified = LibLastModifiedDate((dir / "no/folder").c_str(), false);
    std::string errors = testing::internal::GetCapturedStderr();
    // On failure both functions return 1 January 1970 at midnight, whichever clock was asked for.
    // Each also writes one line to stderr that names the function and the path.
    ExpectDate(created, 1, 1, 1970, 0, 0, 0);
    ExpectDate(modified, 1, 1, 1970, 0, 0, 0);
    EXPECT_EQ(errors, "LibCreationDate: Unable to set entry <" + dir.Path() +
                          "/gone?second line>\nLibLastModifiedDate: Unable to set entry <" +
                          dir.Path() + "/no/folder>\n");
}

TEST(LibFileDates, UniversalTimeIsCalendarArithmeticFrom1970)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    BNode node((dir / "file").c_str());
    ASSERT_EQ(node.SetModificationTime(kStamp), B_OK);
    // One day and one hour before the stamp gives 28 February 2000 at 12:14:15 UTC.
    ASSERT_EQ(node.SetCreationTime(kStamp - 86400 - 3600), B_OK);
    ExpectDate(LibLastModifiedDate((dir / "file").c_str(), false), 29, 2, 2000, 13, 14, 15);
    ExpectDate(LibCreationDate((dir / "file").c_str(), false), 28, 2, 2000, 12, 14, 15);
}

TEST(LibFileDates, LocalTimeFollowsTheTimeZone)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    BNode node((dir / "file").c_str());
    ASSERT_EQ(node.SetModificationTime(kStamp), B_OK);
    time_t stamp = kStamp;
    struct tm local;
    // The expected fields come from localtime_r in the process's own zone, so the test holds in
    // any zone.
    localtime_r(&stamp, &local);
    ExpectDate(LibLastModifiedDate((dir / "file").c_str(), true), local.tm_mday, local.tm_mon + 1,
               local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

TEST(LibFileDates, LinksAreNotFollowed)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "target", "x"));
    BNode target((dir / "target").c_str());
    ASSERT_EQ(target.SetModificationTime(kStamp), B_OK);
    // The link holds a relative target, so it resolves within the scratch folder.
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    BNode link((dir / "link").c_str());
    ASSERT_EQ(link.SetCreationTime(0), B_OK);
    // The creation time read is the link's own, which was just set to 0.
    ExpectDate(LibCreationDate((dir / "link").c_str(), false), 1, 1, 1970, 0, 0, 0);
    // The target's 2000 stamp must not come through the link.
    EXPECT_NE(LibLastModifiedDate((dir / "link").c_str(), false).GetYear(), 2000);
}
