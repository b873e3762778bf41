/*
 * Checks BFont string truncation at each end and in the middle, and the boldness and sizes of the
 * two default fonts. The truncation test first needs the main thread's display.
 */
#include "Font.h"
#include "MainThread.h"

#include <gtest/gtest.h>

#include <string>

TEST(Font, TruncationKeepsTheSideTheModeNames)
{
    ASSERT_TRUE(MainThread::Init()) << "run the GUI tests under xvfb-run";
    BFont font = *be_plain_font;
    const std::string path = "/boot/home/apps/Some Long Product Name/bin/program";
    float width = font.StringWidth(path.c_str());
    ASSERT_GT(width, 0);
    // A limit one pixel above the full width leaves the string untouched.
    EXPECT_EQ(font.TruncateString(path, B_TRUNCATE_END, width + 1), path);

    std::string begin = font.TruncateString(path, B_TRUNCATE_BEGINNING, width / 2);
    EXPECT_LE(font.StringWidth(begin.c_str()), width / 2);
    EXPECT_EQ(begin.rfind("\xE2\x80\xA6", 0), 0u); // starts with the ellipsis
    // The ellipsis is three bytes in UTF-8, so the rest of begin must match the same number of
    // final bytes of path.
    EXPECT_EQ(path.compare(path.size() - (begin.size() - 3), std::string::npos, begin.substr(3)),
              0);

    std::string end = font.TruncateString(path, B_TRUNCATE_END, width / 2);
    EXPECT_EQ(end.substr(end.size() - 3), "\xE2\x80\xA6");
    // Likewise, truncating at the end keeps a prefix of path.
    EXPECT_EQ(path.compare(0, end.size() - 3, end.substr(0, end.size() - 3)), 0);

    std::string middle = font.TruncateString(path, B_TRUNCATE_MIDDLE, width / 2);
    EXPECT_NE(middle.find("\xE2\x80\xA6"), std::string::npos);
    // Middle mode keeps both ends: the leading '/' and the final 'm' of "program".
    EXPECT_EQ(middle.front(), '/');
    EXPECT_EQ(middle.back(), 'm');
}

TEST(Font, BoldIsTheLargerDefault)
{
    EXPECT_FALSE(be_plain_font->IsBold());
    EXPECT_TRUE(be_bold_font->IsBold());
    EXPECT_EQ(be_plain_font->Size(), 10);
    EXPECT_EQ(be_bold_font->Size(), 12);
}
