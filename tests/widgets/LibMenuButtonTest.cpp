/*
 * These tests cover a menu button made of a label, a colon and a LibMenuField: its layout, the
 * item operations it passes to its field, enabling items by position or by label, dimming when
 * disabled, and passing focus on. Each test adds the button to a RecordingWindow, which keeps the
 * messages it is sent in fReceived, and deletes that window at the end. Settle is called before
 * fReceived is read, so that any posted messages have arrived. Checks go through MenuField() to
 * show that the button and its field share one state.
 */
#include "LibMenuButton.h"

#include "GuiEvents.h"
#include "LibMenuField.h"
#include "StringView.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>

using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

// Every item carries this same code. The tests never read the message contents.
constexpr uint32 kKind = FourCC("kind");

// Only red, green and blue are compared, so a difference in alpha does not count.
bool SameColor(rgb_color a, rgb_color b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST(LibMenuButton, ShowsItsLabelWithAColonBeforeTheMenu)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* button = new LibMenuButton(BPoint(10, 10), "kind", "Install", 70, 120);
    window->AddChild(button);
    ASSERT_NE(button->LabelView(), nullptr);
    ASSERT_NE(button->ColonView(), nullptr);
    EXPECT_STREQ(button->LabelView()->Text(), "Install");
    EXPECT_STREQ(button->ColonView()->Text(), ":");
    // Label, colon and menu sit side by side: the colon's text ends before the menu.
    BRect label = button->LabelView()->Frame(), colon = button->ColonView()->Frame();
    BRect menu = button->MenuField()->Frame();
    EXPECT_LT(label.right, colon.left);
    // The colon's frame can be wider than its glyph, so the check adds the text width to the
    // colon's left edge.
    EXPECT_LT(colon.left + button->ColonView()->StringWidth(":"), menu.left);
    EXPECT_EQ(menu.Width(), 120);
    EXPECT_LE(menu.right, button->Bounds().right);
    delete window;
}

TEST(LibMenuButton, ItemOperationsReachItsMenu)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* button = new LibMenuButton(BPoint(10, 10), "kind", "Install", 70, 120);
    window->AddChild(button);
    button->AddItem("Full", new BMessage(kKind));
    button->AddItem("Minimal", new BMessage(kKind));
    // Inserting at index 1 gives the order Full, Custom, Minimal. That is why SetText("Minimal")
    // then gives selection 2.
    button->AddItem("Custom", new BMessage(kKind), 1);
    EXPECT_EQ(button->CountItems(), 3);
    // The first item added becomes the marked item on its own, with no call to set it.
    EXPECT_EQ(std::string(button->Text().String()), "Full");
    button->SetText("Minimal");
    EXPECT_EQ(button->CurrentSelection(), 2);
    button->SetItem(1);
    // Reading the text from the field itself shows that SetItem on the button reaches the field.
    EXPECT_EQ(std::string(button->MenuField()->Text().String()), "Custom");
    EXPECT_TRUE(button->InMenu("Custom"));
    EXPECT_TRUE(button->ReplaceItem("Custom", "Own choice"));
    // Renaming the marked item keeps the mark on it, so Text() now shows the new label.
    EXPECT_EQ(std::string(button->Text().String()), "Own choice");
    EXPECT_TRUE(button->RemoveItem("Full"));
    EXPECT_EQ(button->CountItems(), 2);
    // Removing Full at index 0 moves "Own choice" up to index 0, and it stays marked.
    EXPECT_EQ(button->CurrentSelection(), 0);
    button->AddSeparatorItem();
    // A separator counts as an item: the count goes from 2 to 3.
    EXPECT_EQ(button->CountItems(), 3);
    button->Clear();
    EXPECT_EQ(button->CountItems(), 0);
    // Clear leaves no marked item, so Text() is empty.
    EXPECT_EQ(std::string(button->Text().String()), "");
    // Setting a choice by program posts nothing; only the user's choices do.
    Settle();
    // None of the changes made above by program may have posted anything to the window.
    EXPECT_TRUE(window->fReceived.empty());
    delete window;
}

TEST(LibMenuButton, RepeatedLabelsAreEnabledByPosition)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* button = new LibMenuButton(BPoint(10, 10), "volume", "Disk", 60, 130);
    window->AddChild(button);
    for (int i = 0; i < 3; i++)
        button->AddItem("USB", new BMessage(kKind));
    // Position 2 is the third of the three identical "USB" items, which a label alone could not
    // pick out.
    button->SetEnableItemAt(2, false);
    EXPECT_TRUE(button->MenuField()->ItemAt(0)->IsEnabled());
    EXPECT_TRUE(button->MenuField()->ItemAt(1)->IsEnabled());
    EXPECT_FALSE(button->MenuField()->ItemAt(2)->IsEnabled());
    // By label, the first of them.
    button->SetEnableItem("USB", false);
    // Disabling by label changes only item 0, the first match. Item 1 stays enabled.
    EXPECT_FALSE(button->MenuField()->ItemAt(0)->IsEnabled());
    EXPECT_TRUE(button->MenuField()->ItemAt(1)->IsEnabled());
    // A position past the end changes nothing.
    button->SetEnableItemAt(7, false);
    // Item 1, the only one still enabled, stays enabled after the call with index 7.
    EXPECT_TRUE(button->MenuField()->ItemAt(1)->IsEnabled());
    delete window;
}

TEST(LibMenuButton, DisablingDimsTheLabelAndLocksTheMenu)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* button = new LibMenuButton(BPoint(10, 10), "kind", "Install", 70, 120);
    window->AddChild(button);
    button->AddItem("Full", new BMessage(kKind));
    rgb_color enabled = button->LabelView()->HighColor();
    button->SetEnabled(false);
    EXPECT_FALSE(button->MenuField()->IsEnabled());
    // The toolkit widget behind the field must be inactive too, so that it takes no clicks or
    // keys.
    EXPECT_FALSE(button->MenuField()->Widget()->active());
    EXPECT_FALSE(SameColor(button->LabelView()->HighColor(), enabled));
    // The colon is dimmed to exactly the same colour as the label.
    EXPECT_TRUE(SameColor(button->ColonView()->HighColor(), button->LabelView()->HighColor()));
    // Grey, lighter than the enabled text.
    rgb_color dim = button->LabelView()->HighColor();
    EXPECT_GT(dim.red, enabled.red);
    // Equal red and green, together with a red higher than the enabled colour's, means a lighter
    // grey.
    EXPECT_EQ(dim.red, dim.green);
    button->SetEnabled(true);
    EXPECT_TRUE(button->MenuField()->Widget()->active());
    // Re-enabling restores exactly the colour the label had before it was disabled.
    EXPECT_TRUE(SameColor(button->LabelView()->HighColor(), enabled));
    delete window;
}

TEST(LibMenuButton, FocusGoesToTheMenu)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* button = new LibMenuButton(BPoint(10, 10), "kind", "Install", 70, 120);
    window->AddChild(button);
    button->AddItem("Full", new BMessage(kKind));
    button->AddItem("Minimal", new BMessage(kKind));
    window->Show();
    Settle();
    button->MakeFocus();
    // MakeFocus on the button passes the focus on to its menu field.
    EXPECT_TRUE(button->MenuField()->IsFocus());
    // Keys then move the menu's mark.
    guitest::PressKey(window, FL_Down);
    // The Down key, sent through the toolkit, moves the mark from Full to Minimal.
    EXPECT_EQ(std::string(button->Text().String()), "Minimal");
    button->MakeFocus(false);
    // MakeFocus(false) takes the focus away from the field as well.
    EXPECT_FALSE(button->MenuField()->IsFocus());
    delete window;
}
