/*
 * These tests cover a string view that cuts text to fit its width at the beginning, middle or end.
 * Each cut keeps whole UTF-8 characters, puts a three-byte marker where text was removed, and
 * leaves the untruncated text available from FullText(). A null text is treated as empty.
 */
#include "LibStringView.h"

#include "WidgetTestSupport.h"

TEST(LibStringView, TruncatingTheBeginningKeepsTheEndOfAPath)
{
    REQUIRE_DISPLAY();
    LibStringView view(BRect(0, 0, 120, 15), "destination", "none choosen");
    std::string path = "/home/user";
    // The path grows past 300 bytes, far too wide for a view 120 pixels across.
    while (path.size() < 300)
        path += "/folder";
    path += "/Final";
    view.SetTruncatedText(path.c_str(), B_TRUNCATE_BEGINNING);
    std::string shown = view.Text();
    // Calling rfind with position 0 returns 0 only when the string starts with the marker bytes.
    EXPECT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 6), "/Final");
    EXPECT_LE(view.StringWidth(shown.c_str()), 120);
    // Text() returns the shortened form, while FullText() still returns the whole path.
    EXPECT_EQ(std::string(view.FullText()), path);
    view.SetTruncatedText("/short", B_TRUNCATE_BEGINNING);
    // A text that already fits is shown unchanged, with no marker.
    EXPECT_STREQ(view.Text(), "/short");
}

TEST(LibStringView, TruncatingTheEndOrMiddleKeepsWholeCharacters)
{
    REQUIRE_DISPLAY();
    LibStringView view(BRect(0, 0, 80, 15), "name", "");
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "\xC3\xA9"; // é
    text += "end";
    auto wellFormed = [](const std::string& s) {
        for (size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // A lead byte gives the sequence length. For example, 0xC3 >> 5 = 6 gives 2 bytes, and
            // 0xE2 >> 4 = 14 gives 3. Any other lead byte, including a four-byte one, counts as
            // malformed.
            size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
            if (length == 0 || i + length > s.size())
                return false;
            for (size_t k = 1; k < length; k++) {
                // Each byte after the lead must have the form 10xxxxxx.
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    return false;
            }
            i += length;
        }
        return true;
    };
    view.SetTruncatedText(text.c_str(), B_TRUNCATE_END);
    std::string end = view.Text();
    EXPECT_TRUE(wellFormed(end)) << end;
    EXPECT_EQ(end.substr(end.size() - 3), "\xE2\x80\xA6");
    // Cutting at the end keeps the start of the text, so it still begins with a whole two-byte
    // character.
    EXPECT_EQ(end.rfind("\xC3\xA9", 0), 0u);
    EXPECT_LE(view.StringWidth(end.c_str()), 80);
    view.SetTruncatedText(text.c_str(), B_TRUNCATE_MIDDLE);
    std::string middle = view.Text();
    EXPECT_TRUE(wellFormed(middle)) << middle;
    // Cutting in the middle keeps the tail, so "end" survives after the marker.
    EXPECT_EQ(middle.substr(middle.size() - 3), "end");
    EXPECT_NE(middle.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_LE(view.StringWidth(middle.c_str()), 80);
    // FullText() is unchanged after both truncations.
    EXPECT_EQ(std::string(view.FullText()), text);
}

TEST(LibStringView, ANullTextIsEmpty)
{
    REQUIRE_DISPLAY();
    LibStringView view(BRect(0, 0, 80, 15), "name", nullptr);
    // A null text given to the constructor makes FullText() empty.
    EXPECT_STREQ(view.FullText(), "");
    view.SetTruncatedText(nullptr, B_TRUNCATE_END);
    EXPECT_STREQ(view.Text(), "");
    EXPECT_STREQ(view.FullText(), "");
}
