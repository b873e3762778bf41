/*
 * Checks that a new list node holds the item it was given and starts linked to nothing on either
 * side.
 */
#include "ListNode.h"

#include "LibString.h"

#include <gtest/gtest.h>

TEST(ListNode, HoldsItsItem)
{
    ListNode<LibString> node(std::make_unique<LibString>("item"));
    ASSERT_NE(node.Item(), nullptr);
    EXPECT_EQ(*node.Item(), "item");
    EXPECT_EQ(node.Previous(), nullptr);
    EXPECT_EQ(node.Next(), nullptr);
}
