/*
 * Tests LibTextView: Render turns a parsed PAGE element into plain text, and the view's text
 * rectangle follows its frame. ReadPage writes a page to a scratch file and takes its first PAGE
 * element through xmlParser, so each case runs the real parser first.
 */
#include "LibTextView.h"
#include "Scratch.h"
#include "xmlParser.h"
#include "xmlTag.h"

#include <gtest/gtest.h>

namespace
{

// The first PAGE element of the text.
xmlTag ReadPage(const std::string& text)
{
    scratch::Dir dir("page");
    std::string path = dir / "page.help";
    scratch::WriteFile(path, text);
    xmlParser parser(path.c_str());
    xmlTag page;
    // EXPECT reports a missing PAGE, but the function still returns the empty tag so the caller
    // can carry on.
    EXPECT_TRUE(parser.FindTag("PAGE", page));
    return page;
}

} // namespace

TEST(LibTextView, LineBreakSplitsThePageIntoTwoLines)
{
    xmlTag page = ReadPage("<PAGE NAME='a'>Agree:<BR/>If a licence is shown, read it.</PAGE>");
    EXPECT_STREQ(LibTextView::Render(page).String(), "Agree:\nIf a licence is shown, read it.");
}

TEST(LibTextView, ParagraphBreakLeavesABlankLine)
{
    xmlTag page = ReadPage("<PAGE NAME='a'>One.<P/>Two.<BR/>Three.<P/></PAGE>");
    // A P at the end still adds its two newlines.
    EXPECT_STREQ(LibTextView::Render(page).String(), "One.\n\nTwo.\nThree.\n\n");
}

TEST(LibTextView, BoldTextStaysInPlaceAndUnknownElementsVanish)
{
    xmlTag page =
        ReadPage("<PAGE NAME='a'>Press <B>Install</B> now <I>hidden</I>or <B>Quit</B>.</PAGE>");
    EXPECT_STREQ(LibTextView::Render(page).String(), "Press Install now or Quit.");
}

TEST(LibTextView, BreakAtTheStartAndAnEmptyPage)
{
    xmlTag first = ReadPage("<PAGE NAME='a'><BR/>text</PAGE>");
    // A leading BR gives a leading newline, and a page with no text renders as "".
    EXPECT_STREQ(LibTextView::Render(first).String(), "\ntext");
    xmlTag empty = ReadPage("<PAGE NAME='a'></PAGE>");
    EXPECT_STREQ(LibTextView::Render(empty).String(), "");
}

TEST(LibTextView, TextRectangleFollowsTheFrame)
{
    LibTextView view(BRect(0, 0, 200, 100), "help_pane");
    // The text rectangle is inset by 3 on each side: 0..200 becomes 3..197.
    EXPECT_EQ(view.TextRect(), BRect(3, 3, 197, 97));
    EXPECT_EQ(view.ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    view.FrameResized(300, 150);
    // After FrameResized(300, 150) the rectangle spans 3..303 and 3..153, keeping the 3 offset at
    // the full new width and height.
    EXPECT_EQ(view.TextRect(), BRect(3, 3, 303, 153));

    xmlTag page = ReadPage("<PAGE NAME='a'>x<BR/>y</PAGE>");
    // SetXml renders the element and makes the result the view's text.
    view.SetXml(page);
    EXPECT_STREQ(view.Text(), "x\ny");
}
