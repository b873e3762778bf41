#include "ListView.h"

#include "WidgetTestSupport.h"

using widgettest::RecordingWindow;
using widgettest::Settle;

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
