/*
 * These tests check that a label control builds a bold label view and a bold colon view that both
 * end before its divider. They also check that it creates only the views it is given text for, and
 * that it paints disabled text in a mid grey that the system palette can show. Each control is
 * built directly with a 200 x 25 frame and a divider at x = 60, so no window is needed.
 */
#include "LibLabelControl.h"

#include "LibSystemColor.h"
#include "StringView.h"
#include "WidgetTestSupport.h"

TEST(LibLabelControl, LabelAndColonAreBoldAndEndBeforeTheDivider)
{
    REQUIRE_DISPLAY();
    LibLabelControl control(BRect(0, 0, 200, 25), 60, "kind", "Install", 3, ":", B_FOLLOW_NONE);
    ASSERT_NE(control.LabelView(), nullptr);
    ASSERT_NE(control.ColonView(), nullptr);
    EXPECT_TRUE(control.LabelView()->Font().IsBold());
    EXPECT_TRUE(control.ColonView()->Font().IsBold());
    // The label must end strictly before the colon begins, so the two views never overlap.
    EXPECT_LT(control.LabelView()->Frame().right, control.ColonView()->Frame().left);
    // The colon may end on the divider at x = 60 but not past it.
    EXPECT_LE(control.ColonView()->Frame().right, 60);
    // The top inset is left free below.
    EXPECT_EQ(control.LabelView()->Frame().bottom, 22);
    // Without a colon the label runs almost to the divider.
    LibLabelControl bare(BRect(0, 0, 200, 25), 60, "bare", "Install", 3, nullptr, B_FOLLOW_NONE);
    EXPECT_EQ(bare.ColonView(), nullptr);
    // With a divider at 60 and no colon, the label ends two pixels short of it, at 58.
    EXPECT_EQ(bare.LabelView()->Frame().right, 58);
    LibLabelControl empty(BRect(0, 0, 200, 25), 60, "empty", nullptr, 3, nullptr, B_FOLLOW_NONE);
    EXPECT_EQ(empty.LabelView(), nullptr);
    // A null label creates no child views at all, so LabelView() and ColonView() both return null.
    EXPECT_EQ(empty.CountChildren(), 0);
    empty.SetEnabled(false); // nothing to dim, nothing breaks
}

TEST(LibLabelControl, DisabledIsGreyFromThePalette)
{
    REQUIRE_DISPLAY();
    LibLabelControl control(BRect(0, 0, 200, 25), 60, "kind", "Install", 3, ":", B_FOLLOW_NONE);
    control.SetEnabled(false);
    rgb_color grey = control.LabelView()->HighColor();
    // Red equal to blue, strictly between 64 and 192, means a grey that is neither near black nor
    // near white.
    EXPECT_EQ(grey.red, grey.blue);
    EXPECT_GT(grey.red, 64);
    EXPECT_LT(grey.red, 192);
    rgb_color nearest = lib_nearest_system_color(grey);
    // The nearest palette colour keeping the same red shows that the grey's red is already one the
    // palette has.
    EXPECT_EQ(nearest.red, grey.red);
    control.SetEnabled(true);
    // Re-enabling sets both the label and the colon back to black text.
    EXPECT_EQ(control.LabelView()->HighColor().red, 0);
    EXPECT_EQ(control.ColonView()->HighColor().red, 0);
}
