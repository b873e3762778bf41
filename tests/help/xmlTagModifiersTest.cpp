/*
 * Checks that xmlTagModifiers never compare equal, not even to themselves, that assignment carries
 * the stored strings across, and that clearing one copy leaves the other filled.
 */
#include "xmlTagModifiers.h"

#include <gtest/gtest.h>

TEST(xmlTagModifiers, NeverEqualAndClearEmpties)
{
    xmlTagModifiers a;
    xmlTagModifiers b;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == a);
    a.AddString("VIEW", "w/a");
    a.AddString("VIEW", "w/b");
    b = a;
    const char* value = nullptr;
    ASSERT_EQ(b.FindString("VIEW", 1, &value), B_OK);
    EXPECT_STREQ(value, "w/b");
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(b.IsEmpty());
}
