/*
 * Builds a three-level outline and checks, through the visible list, that collapsing an item hides
 * everything below it. Expanding brings back only the branches that were left open. Items are
 * added with AddItem at top level and with AddUnder below a chosen superitem.
 */
#include "OutlineListView.h"

#include "ListItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The texts the list shows now, in order.
std::vector<std::string> Shown(const BOutlineListView& list)
{
    std::vector<std::string> texts;
    for (int32 i = 0; i < list.CountItems(); i++)
        texts.push_back(static_cast<BStringItem*>(list.ItemAt(i))->Text());
    return texts;
}

} // namespace

TEST(OutlineListView, CollapsingHidesTheWholeSubtreeAndExpandingShowsWhatWasOpen)
{
    BOutlineListView list(BRect(0, 0, 100, 100), "contents");
    auto* guide = new BStringItem("Guide");
    auto* install = new BStringItem("Install");
    auto* options = new BStringItem("Options");
    auto* faq = new BStringItem("FAQ");
    ASSERT_TRUE(list.AddItem(guide));
    ASSERT_TRUE(list.AddUnder(install, guide));
    ASSERT_TRUE(list.AddUnder(options, install));
    ASSERT_TRUE(list.AddItem(faq));
    BStringItem stray("Stray");
    // AddUnder with no superitem is refused, so the full list keeps its four items.
    EXPECT_FALSE(list.AddUnder(&stray, nullptr));
    EXPECT_EQ(list.FullListCountItems(), 4);
    EXPECT_EQ(list.LevelOf(options), 2u);
    EXPECT_EQ(list.Superitem(options), install);
    EXPECT_EQ(list.Superitem(faq), nullptr);

    using Texts = std::vector<std::string>;
    EXPECT_EQ(Shown(list), (Texts{"Guide", "Install", "Options", "FAQ"}));
    list.Collapse(install);
    EXPECT_EQ(Shown(list), (Texts{"Guide", "Install", "FAQ"}));
    list.Collapse(guide);
    EXPECT_EQ(Shown(list), (Texts{"Guide", "FAQ"}));
    // Install was collapsed on its own before Guide was, so expanding Guide shows Install again
    // but keeps Options hidden.
    list.Expand(guide);
    EXPECT_EQ(Shown(list), (Texts{"Guide", "Install", "FAQ"}));
    EXPECT_FALSE(list.IsExpanded(list.FullListIndexOf(install)));
}
