// The schema's helpers: an item's size, preferring the true size to the clamped one.
#include "Configuration.h"

#include "Message.h"

#include <gtest/gtest.h>

TEST(Configuration, ItemSizePrefersTheTrueSizeAndReadsNegativesAsNothing)
{
    BMessage item;
    EXPECT_EQ(config::ItemSize(item), 0);
    item.AddInt32(config::kFileSize, 1234);
    EXPECT_EQ(config::ItemSize(item), 1234);
    item.AddInt64(config::kFileSize64, int64(5) << 30);
    EXPECT_EQ(config::ItemSize(item), int64(5) << 30);

    BMessage damaged;
    damaged.AddInt32(config::kFileSize, -7);
    EXPECT_EQ(config::ItemSize(damaged), 0);
    damaged.AddInt64(config::kFileSize64, -1);
    EXPECT_EQ(config::ItemSize(damaged), 0);
    // A true size of the wrong type is not taken for one.
    BMessage wrongType;
    wrongType.AddInt32(config::kFileSize64, 99);
    wrongType.AddInt32(config::kFileSize, 12);
    EXPECT_EQ(config::ItemSize(wrongType), 12);
}

TEST(Configuration, LeafOfIsTheLastPathComponent)
{
    EXPECT_STREQ(config::LeafOf("/pkg/items/Example"), "Example");
    EXPECT_STREQ(config::LeafOf("Example"), "Example");
    EXPECT_STREQ(config::LeafOf(nullptr), "");
}
