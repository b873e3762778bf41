// BOutlineListView: a list whose items form a tree by outline level. The full list holds
// every item, collapsed ones included; the base list shows only the items whose parents
// are all expanded. The outline owns every item, shown or not. Main thread (or with the
// window locked before it shows).
#pragma once

#include "ListView.h"

#include <vector>

class BOutlineListView : public BListView
{
public:
    BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
                     uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BOutlineListView() override;

    // Appends a top-level item (takes it).
    bool AddItem(BListItem* item);
    // Adds item as the last child of superitem (takes it); false when superitem is not in
    // the list.
    bool AddUnder(BListItem* item, BListItem* superitem);

    int32 FullListCountItems() const { return int32(fFull.size()); }
    BListItem* FullListItemAt(int32 index) const;
    int32 FullListIndexOf(const BListItem* item) const;
    // The item's level in the tree (0 at the top), or 0 when it is not in the list.
    uint32 LevelOf(const BListItem* item) const;
    // The item's parent, null at the top level or when it is not in the list.
    BListItem* Superitem(const BListItem* item) const;
    bool IsExpanded(int32 fullListIndex) const;
    void Expand(BListItem* item);
    void Collapse(BListItem* item);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;

    static constexpr float kIndent = 12;

private:
    struct Node {
        BListItem* item;
        uint32 level;
        bool expanded;
    };

    bool HasChildren(int32 fullListIndex) const;
    // Rebuilds the shown items from the full list, keeping the selected item selected.
    void Refresh();

    std::vector<Node> fFull;
};
