/*
 * Tests two SystemCalls helpers: MatchPaths, which lists existing paths that match a wildcard
 * pattern in sorted order and clears its output when none match, and MakeDevice, which is checked
 * against the device number stat reports for /dev/null.
 */
#include "Scratch.h"
#include "SystemCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SystemCallsPattern, MatchPathsListsExistingMatchesSorted)
{
    scratch::Dir dir("match");
    ASSERT_TRUE(scratch::WriteFile(dir / "b.conf", "b"));
    ASSERT_TRUE(scratch::WriteFile(dir / "a.conf", "a"));
    ASSERT_TRUE(scratch::WriteFile(dir / "c.txt", "c"));

    std::vector<std::string> paths;
    // The result is sorted even though b.conf was created before a.conf.
    ASSERT_EQ(SystemCalls::MatchPaths((dir / "*.conf").c_str(), &paths), B_OK);
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "a.conf", dir / "b.conf"}));

    // The stale entry must be gone after a pattern with no match.
    paths = {"stale"};
    ASSERT_EQ(SystemCalls::MatchPaths((dir / "*.none").c_str(), &paths), B_OK);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(SystemCalls::MatchPaths(nullptr, &paths), B_BAD_VALUE);
}

TEST(SystemCallsPattern, MakeDeviceMatchesWhatStatReports)
{
    struct stat st;
    ASSERT_EQ(SystemCalls::GetStat("/dev/null", &st), B_OK);
    // /dev/null is character device 1:3 on every Linux system.
    EXPECT_EQ(SystemCalls::MakeDevice(1, 3), st.st_rdev);
    EXPECT_NE(SystemCalls::MakeDevice(8, 1), SystemCalls::MakeDevice(8, 2));
    // A major of 259 needs more than 8 bits, so it must not fold onto 3 (259 mod 256).
    EXPECT_NE(SystemCalls::MakeDevice(259, 0), SystemCalls::MakeDevice(3, 0));
}
