#include "ListView.h"

#include "GuiEvents.h"
#include "WidgetTestSupport.h"

#include <string>
#include <vector>

using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

constexpr uint32 kSelected = FourCC("sel ");

// A shown window with a list of items "item 0" ... filled in, its selection message set
// and the focus in the list. The window frees the list.
struct ShownList {
    ShownList(list_view_type type, int count, float height = 100)
    {
        window = new RecordingWindow;
        list = new BListView(BRect(10, 10, 150, 10 + height), "files", type);
        window->AddChild(list);
        for (int i = 0; i < count; i++)
            list->AddItem(new BStringItem(("item " + std::to_string(i)).c_str()));
        list->SetSelectionMessage(new BMessage(kSelected));
        window->Show();
        Settle();
        list->MakeFocus();
    }
    ~ShownList() { delete window; }

    // Clicks the middle of the row, with the modifier state (FL_SHIFT, FL_CTRL...).
    void ClickRow(int32 index, int state = 0)
    {
        BRect row = list->ItemFrame(index);
        float y = (row.top + row.bottom) / 2 - list->ScrollOffset();
        guitest::ClickView(list, -1, Scaled(y), state);
        Settle();
    }

    void Press(int key, int state = 0)
    {
        guitest::PressKey(window, key, "", state);
        Settle();
    }

    std::vector<int32> Selection() const
    {
        std::vector<int32> selected;
        for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
            selected.push_back(list->CurrentSelection(i));
        return selected;
    }

    // The "index" field of each selection notice received so far, then forgets them.
    std::vector<int32> Notices()
    {
        std::vector<int32> indexes;
        for (const BMessage& message : window->fReceived) {
            if (message.what == kSelected)
                indexes.push_back(message.GetInt32("index"));
        }
        window->fReceived.clear();
        return indexes;
    }

    RecordingWindow* window;
    BListView* list;
};

using Indexes = std::vector<int32>;

} // namespace

TEST(BListView, NoticesOnlyWhenTheSelectionChanges)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* list = new BListView(BRect(0, 0, 100, 100), "list", B_SINGLE_SELECTION_LIST);
    window->AddChild(list);
    list->AddItem(new BStringItem("one"));
    list->AddItem(new BStringItem("two"));
    list->SetSelectionMessage(new BMessage(FourCC("sel ")));
    list->Select(0);
    list->Select(0);
    Settle();
    EXPECT_EQ(window->fReceived.size(), 1u);
    list->Select(1, true); // a single-selection list never extends
    Settle();
    EXPECT_EQ(list->CurrentSelection(), 1);
    EXPECT_EQ(list->CurrentSelection(1), -1);
    list->DeselectAll();
    list->DeselectAll();
    Settle();
    EXPECT_EQ(window->fReceived.size(), 3u);
    list->SetSelectionMessage(nullptr);
    list->Select(0);
    Settle();
    EXPECT_EQ(window->fReceived.size(), 3u);
    delete window;
}

TEST(BListView, MultipleSelectionExtendsAndArrowsMove)
{
    REQUIRE_DISPLAY();
    auto* window = new RecordingWindow;
    auto* list = new BListView(BRect(0, 0, 100, 20), "list", B_MULTIPLE_SELECTION_LIST);
    window->AddChild(list);
    for (int i = 0; i < 10; i++)
        list->AddItem(new BStringItem(("item " + std::to_string(i)).c_str()));
    list->Select(1);
    list->Select(3, true);
    EXPECT_TRUE(list->IsItemSelected(1));
    EXPECT_TRUE(list->IsItemSelected(3));
    const char down[] = {B_DOWN_ARROW};
    list->KeyDown(down, 1);
    EXPECT_EQ(list->CurrentSelection(), 4);
    EXPECT_EQ(list->CurrentSelection(1), -1);
    // The list scrolled to keep the chosen row in sight.
    EXPECT_GT(list->ScrollOffset(), 0);
    EXPECT_EQ(list->IndexOf(BPoint(5, list->ItemFrame(4).top + 1)), 4);
    delete list->RemoveItem(4);
    EXPECT_EQ(list->CurrentSelection(), -1);
    delete window;
}

TEST(BListView, AClickSelectsTheRowUnderThePointerAndTellsTheWindow)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 5);
    shown.ClickRow(2);
    EXPECT_EQ(shown.Selection(), Indexes({2}));
    shown.ClickRow(3);
    EXPECT_EQ(shown.Selection(), Indexes({3}));
    // Clicking the selected row again changes nothing and tells nobody.
    shown.ClickRow(3);
    ASSERT_EQ(shown.window->fReceived.size(), 2u);
    const BMessage& notice = shown.window->fReceived.back();
    EXPECT_EQ(notice.GetInt32("index"), 3);
    EXPECT_EQ(notice.GetString("source"), "files");
    EXPECT_EQ(shown.Notices(), Indexes({2, 3}));
    // A modifier does not extend a single-selection list.
    shown.ClickRow(0, FL_SHIFT);
    shown.ClickRow(1, FL_CTRL);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
    EXPECT_TRUE(shown.list->IsFocus());
}

TEST(BListView, AClickBelowTheLastRowClearsTheSelection)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_MULTIPLE_SELECTION_LIST, 3);
    shown.ClickRow(0);
    shown.ClickRow(2, FL_SHIFT);
    shown.Notices();
    BRect last = shown.list->ItemFrame(2);
    guitest::ClickView(shown.list, -1, Scaled(last.bottom + 10));
    Settle();
    EXPECT_TRUE(shown.Selection().empty());
    EXPECT_EQ(shown.Notices(), Indexes({-1}));
}

TEST(BListView, ShiftAndControlClicksToggleRowsOfAMultipleSelectionList)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_MULTIPLE_SELECTION_LIST, 6);
    shown.ClickRow(1);
    shown.ClickRow(3, FL_SHIFT);
    shown.ClickRow(4, FL_CTRL);
    EXPECT_EQ(shown.Selection(), Indexes({1, 3, 4}));
    // A second modified click takes its row out again, the others stay.
    shown.ClickRow(3, FL_CTRL);
    EXPECT_EQ(shown.Selection(), Indexes({1, 4}));
    // A plain click starts afresh.
    shown.ClickRow(5);
    EXPECT_EQ(shown.Selection(), Indexes({5}));
    // Every click changed the selection, so each one was told.
    EXPECT_EQ(shown.Notices().size(), 5u);
}

TEST(BListView, DisabledRowsRefuseClicks)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_MULTIPLE_SELECTION_LIST, 4);
    shown.list->ItemAt(2)->SetEnabled(false);
    shown.ClickRow(1);
    shown.ClickRow(2);
    shown.ClickRow(2, FL_CTRL);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
}

TEST(BListView, ArrowKeysMoveTheSelectionAndStopAtTheEnds)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 4);
    // Nothing selected: Down starts at the top.
    shown.Press(FL_Down);
    EXPECT_EQ(shown.Selection(), Indexes({0}));
    shown.Press(FL_Up);
    EXPECT_EQ(shown.Selection(), Indexes({0}));
    shown.Press(FL_Down);
    shown.Press(FL_Down);
    shown.Press(FL_Down);
    shown.Press(FL_Down);
    EXPECT_EQ(shown.Selection(), Indexes({3}));
    shown.Press(FL_Up);
    EXPECT_EQ(shown.Selection(), Indexes({2}));
    // A notice for each change only: the presses at the ends changed nothing.
    EXPECT_EQ(shown.Notices(), Indexes({0, 1, 2, 3, 2}));
}

TEST(BListView, HomeAndEndGoToTheEndsAndScrollThemIntoSight)
{
    REQUIRE_DISPLAY();
    // Room for about three rows of twenty.
    ShownList shown(B_SINGLE_SELECTION_LIST, 20, 45);
    shown.Press(FL_End);
    EXPECT_EQ(shown.Selection(), Indexes({19}));
    BRect last = shown.list->ItemFrame(19);
    float offset = shown.list->ScrollOffset();
    EXPECT_GT(offset, 0);
    EXPECT_GE(last.top, offset);
    EXPECT_LE(last.bottom, offset + shown.list->Bounds().Height() + 1);
    // A click on a row shown after scrolling picks that row, not the one at its place
    // before the scroll.
    shown.ClickRow(18);
    EXPECT_EQ(shown.Selection(), Indexes({18}));
    shown.Press(FL_Home);
    EXPECT_EQ(shown.Selection(), Indexes({0}));
    EXPECT_EQ(shown.list->ScrollOffset(), 0);
    EXPECT_EQ(shown.Notices(), Indexes({19, 18, 0}));
}

TEST(BListView, PageKeysMoveByWhatTheViewShows)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 30, 60);
    shown.Press(FL_Home);
    // As many whole rows as fit in the view.
    int32 perPage = int32((shown.list->Bounds().Height() + 1) / shown.list->ItemAt(0)->Height());
    ASSERT_GT(perPage, 1);
    shown.Press(FL_Page_Down);
    EXPECT_EQ(shown.Selection(), Indexes({perPage}));
    BRect row = shown.list->ItemFrame(perPage);
    EXPECT_LE(row.bottom, shown.list->ScrollOffset() + shown.list->Bounds().Height() + 1);
    shown.Press(FL_Page_Down);
    EXPECT_EQ(shown.Selection(), Indexes({2 * perPage}));
    shown.Press(FL_Page_Up);
    EXPECT_EQ(shown.Selection(), Indexes({perPage}));
    // At the ends a page goes as far as there are rows.
    shown.Press(FL_Page_Up);
    shown.Press(FL_Page_Up);
    EXPECT_EQ(shown.Selection(), Indexes({0}));
    shown.Press(FL_End);
    shown.Press(FL_Page_Down);
    EXPECT_EQ(shown.Selection(), Indexes({29}));
    shown.Press(FL_Page_Up);
    EXPECT_EQ(shown.Selection(), Indexes({29 - perPage}));
}

TEST(BListView, ArrowsMoveOnFromTheLastClickedRowOfAMultipleSelection)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_MULTIPLE_SELECTION_LIST, 6);
    shown.ClickRow(4);
    shown.ClickRow(1, FL_CTRL);
    shown.Press(FL_Down);
    EXPECT_EQ(shown.Selection(), Indexes({2}));
    // Space toggles the row the keys are on.
    shown.ClickRow(4, FL_CTRL);
    shown.Press(' ');
    EXPECT_EQ(shown.Selection(), Indexes({2}));
    shown.Press(' ');
    EXPECT_EQ(shown.Selection(), Indexes({2, 4}));
    // Ctrl with an arrow moves the keyboard's row without choosing: Space adds it.
    shown.Press(FL_Up, FL_CTRL);
    shown.Press(FL_Up, FL_CTRL);
    shown.Press(FL_Up, FL_CTRL);
    EXPECT_EQ(shown.Selection(), Indexes({2, 4}));
    shown.Press(' ');
    EXPECT_EQ(shown.Selection(), Indexes({1, 2, 4}));
}

TEST(BListView, ArrowKeysPassOverDisabledRows)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 5);
    shown.list->ItemAt(0)->SetEnabled(false);
    shown.list->ItemAt(2)->SetEnabled(false);
    shown.list->ItemAt(4)->SetEnabled(false);
    shown.Press(FL_Home);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
    shown.Press(FL_Down);
    EXPECT_EQ(shown.Selection(), Indexes({3}));
    // Nothing enabled below: the selection stays.
    shown.Press(FL_Down);
    EXPECT_EQ(shown.Selection(), Indexes({3}));
    shown.Press(FL_End);
    EXPECT_EQ(shown.Selection(), Indexes({3}));
    shown.Press(FL_Up);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
    shown.Press(FL_Up);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
    EXPECT_EQ(shown.Notices(), Indexes({1, 3, 1}));
}

TEST(BListView, KeysFollowTheirRowWhenRowsAreAddedOrRemovedAbove)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 6);
    shown.ClickRow(3); // "item 3"
    delete shown.list->RemoveItem(0);
    shown.Press(FL_Down);
    auto* chosen = static_cast<BStringItem*>(shown.list->ItemAt(shown.list->CurrentSelection()));
    EXPECT_STREQ(chosen->Text(), "item 4");
    shown.list->AddItem(new BStringItem("new"), 0);
    shown.Press(FL_Up);
    chosen = static_cast<BStringItem*>(shown.list->ItemAt(shown.list->CurrentSelection()));
    EXPECT_STREQ(chosen->Text(), "item 3");
}

TEST(BListView, ReadOnlyListsKeepTheirSelectionAgainstClicksAndKeys)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 4);
    shown.ClickRow(1);
    shown.Notices();
    shown.list->SetReadOnly(true);
    shown.ClickRow(2);
    shown.Press(FL_Down);
    shown.Press(FL_End);
    EXPECT_EQ(shown.Selection(), Indexes({1}));
    EXPECT_TRUE(shown.Notices().empty());
}

TEST(BListView, EmptyingTheListTellsOfTheLostSelection)
{
    REQUIRE_DISPLAY();
    ShownList shown(B_SINGLE_SELECTION_LIST, 3);
    shown.list->MakeEmpty();
    Settle();
    EXPECT_TRUE(shown.Notices().empty());
    for (const char* text : {"a", "b"})
        shown.list->AddItem(new BStringItem(text));
    shown.ClickRow(1);
    shown.list->MakeEmpty();
    Settle();
    EXPECT_EQ(shown.Notices(), Indexes({1, -1}));
    // Keys on an empty list do nothing.
    shown.Press(FL_Down);
    EXPECT_EQ(shown.list->CountItems(), 0);
    EXPECT_TRUE(shown.Notices().empty());
}
