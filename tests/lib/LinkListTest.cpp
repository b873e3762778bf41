/*
 * Checks LinkList, a list that takes its items as unique_ptr and walks them with one internal
 * cursor moved by First, Next, Position, InList and Remove. The tests follow where the cursor
 * lands after each call. They also cover deep copying and moving of whole lists, appending a list
 * to itself, and clearing a very long list.
 */
#include "LinkList.h"

#include "LibString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Walks with the list's own cursor, so a call leaves the cursor past the end.
std::vector<std::string> Items(LinkList<LibString>& list)
{
    std::vector<std::string> items;
    for (LibString* item = list.First(); item; item = list.Next())
        items.push_back(item->String());
    return items;
}

LinkList<LibString> MakeList(std::initializer_list<const char*> texts)
{
    LinkList<LibString> list;
    for (const char* text : texts)
        list.Insert(std::make_unique<LibString>(text));
    return list;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(LinkList, InsertAppendsAndWalksInOrder)
{
    LinkList<LibString> list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_TRUE(list.Insert(std::make_unique<LibString>("a")));
    EXPECT_TRUE(list.Insert(std::make_unique<LibString>("b")));
    // An empty pointer is refused and not counted.
    EXPECT_FALSE(list.Insert(std::unique_ptr<LibString>()));
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(Items(list), (Strings{"a", "b"}));
    // Past the end the cursor is gone and stays gone.
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.CursorIndex(), -1);
}

TEST(LinkList, InListLeavesTheCursorOnTheMatch)
{
    auto list = MakeList({"a", "b", "c"});
    LibString wanted("b");
    // Matching compares text, not pointers, since wanted is a separate object. It is
    // case-sensitive, so B is not found.
    EXPECT_TRUE(list.InList(&wanted));
    EXPECT_EQ(list.CursorIndex(), 1);
    EXPECT_EQ(*list.Current(), "b");
    EXPECT_EQ(*list.Next(), "c");
    LibString missing("B");
    EXPECT_FALSE(list.InList(&missing));
    EXPECT_FALSE(list.InList(nullptr));
}

TEST(LinkList, RemoveMovesTheCursorBackOrForward)
{
    auto list = MakeList({"a", "b", "c"});
    // A fresh list has no cursor, so Remove has nothing to take.
    EXPECT_FALSE(list.Remove());
    list.Position(1);
    // Removing a middle node moves the cursor back to the node before it.
    EXPECT_TRUE(list.Remove());
    EXPECT_EQ(*list.Current(), "a");
    EXPECT_EQ(list.CursorIndex(), 0);
    // Removing the first node moves the cursor to the next one.
    EXPECT_TRUE(list.Remove());
    EXPECT_EQ(*list.Current(), "c");
    EXPECT_EQ(list.CursorIndex(), 0);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_TRUE(list.Remove());
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.Size(), 0);
    // Once empty the list has no cursor, and inserting again still works.
    EXPECT_FALSE(list.Remove());
    list.Insert(std::make_unique<LibString>("new"));
    EXPECT_EQ(Items(list), (Strings{"new"}));
}

TEST(LinkList, RemovingTheLastNodeKeepsAppendingRight)
{
    auto list = MakeList({"a", "b"});
    // Removing the tail must move the append point to the new last node, so c follows a.
    list.Position(1);
    EXPECT_TRUE(list.Remove());
    list.Insert(std::make_unique<LibString>("c"));
    EXPECT_EQ(Items(list), (Strings{"a", "c"}));
}

TEST(LinkList, PositionClampsAndWalksFromAnyEnd)
{
    LinkList<LibString> list;
    EXPECT_EQ(list.Position(3), nullptr);
    for (int i = 0; i < 10; i++) {
        LibString* item = new LibString;
        *item = i;
        list.Insert(std::unique_ptr<LibString>(item));
    }
    EXPECT_EQ(*list.Position(7), "7");
    EXPECT_EQ(*list.Position(6), "6");
    EXPECT_EQ(*list.Position(1), "1");
    // Negative positions clamp to the first node, and positions past the end clamp to the last.
    EXPECT_EQ(*list.Position(-4), "0");
    EXPECT_EQ(*list.Position(99), "9");
    EXPECT_EQ(list.CursorIndex(), 9);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(*list.ItemAt(4), "4");
    // ItemAt does not clamp: index 10 of ten items is null.
    EXPECT_EQ(list.ItemAt(10), nullptr);
}

TEST(LinkList, CopiesAreDeepAndInsertingAListCopiesItems)
{
    auto list = MakeList({"a", "b"});
    LinkList<LibString> copy(list);
    *list.First() = "changed";
    EXPECT_EQ(Items(copy), (Strings{"a", "b"}));
    // Inserting a list into itself appends one copy of each item it held before the call.
    copy.Insert(copy);
    EXPECT_EQ(Items(copy), (Strings{"a", "b", "a", "b"}));
    LinkList<LibString> assigned;
    assigned = list;
    EXPECT_EQ(Items(assigned), (Strings{"changed", "b"}));
    LinkList<LibString> moved(std::move(assigned));
    EXPECT_EQ(moved.Size(), 2);
    // A moved-from list is left empty.
    EXPECT_EQ(assigned.Size(), 0);
    moved.Clear();
    EXPECT_EQ(moved.Size(), 0);
    EXPECT_EQ(moved.First(), nullptr);
}

TEST(LinkList, LongListsAreFreedWithoutDeepRecursion)
{
    LinkList<LibString> list;
    // A list this long checks Clear and, after the second fill, the destructor at the end of the
    // test, both freeing without recursing once per node.
    for (int i = 0; i < 300000; i++)
        list.Insert(std::make_unique<LibString>("x"));
    EXPECT_EQ(list.Size(), 300000);
    list.Clear();
    for (int i = 0; i < 300000; i++)
        list.Insert(std::make_unique<LibString>("y"));
}
