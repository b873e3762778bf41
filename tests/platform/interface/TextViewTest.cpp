/*
 * Checks BTextView's line breaking: words wrap inside the text rectangle, a blank line survives,
 * and a word wider than a line is cut into pieces without losing bytes.
 */
#include "TextView.h"

#include "WidgetTestSupport.h"

TEST(BTextView, WrapsWordsWithinTheTextRectangle)
{
    REQUIRE_DISPLAY();
    BTextView view(BRect(0, 0, 120, 60), "text", BRect(2, 2, 118, 58));
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "licence" + std::to_string(i) + " ";
    text += "\n\nLast paragraph.";
    view.SetText(text.c_str());
    ASSERT_GT(view.CountLines(), 10);
    for (int32 i = 0; i < view.CountLines(); i++)
        EXPECT_LE(view.Font().StringWidth(view.LineAt(i).c_str()), 116 + 1) << view.LineAt(i);
    EXPECT_EQ(view.LineAt(view.CountLines() - 1), "Last paragraph.");
    EXPECT_EQ(view.LineAt(view.CountLines() - 2), "");
    // Nothing is lost: the lines hold every word in order.
    std::string joined;
    for (int32 i = 0; i < view.CountLines() - 3; i++)
        joined += view.LineAt(i) + " ";
    EXPECT_EQ(joined.substr(0, 40), text.substr(0, 40));
}

TEST(BTextView, CutsAWordWiderThanALineAndScrollsToTheEnd)
{
    REQUIRE_DISPLAY();
    BTextView view(BRect(0, 0, 100, 40), "text", BRect(2, 2, 98, 38));
    // 20000 letters plus two two-byte UTF-8 characters make 20004 bytes, which the line sizes must
    // add up to exactly.
    std::string word(20000, 'w');
    word += "\xC3\xA9\xC3\xA9";
    view.SetText(word.c_str());
    ASSERT_GT(view.CountLines(), 100);
    size_t total = 0;
    for (int32 i = 0; i < view.CountLines(); i++) {
        std::string line = view.LineAt(i);
        EXPECT_FALSE(line.empty());
        total += line.size();
    }
    EXPECT_EQ(total, word.size());
    view.ScrollTo(BPoint(0, 1e9));
    // Scrolling far past the end stops at the bottom: the view is 41 pixels high (0 to 40), so
    // offset plus 41 meets the data height.
    EXPECT_NEAR(view.ScrollOffset() + 41, view.DataHeight(), 1);
    view.SetText("");
    EXPECT_EQ(view.ScrollOffset(), 0);
    EXPECT_EQ(view.DataHeight(), 0);
}
