/*
 * Tests the typed resource lookups of LibFindResource against a resource file built in SetUp,
 * where each resource ID holds one value and some hold the wrong size or type. SetUp creates an
 * empty file, adds the resources through a BResources writer, syncs it, then opens fResources on
 * the same file for the lookups. Each lookup takes an ID, an output and a BResources pointer, and
 * a failed lookup is expected to leave the output as it was.
 */
#include "LibFindResource.h"

#include "Resources.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// A standalone resource file with one value of each kind, and a few wrong ones.
class LibFindResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fPath = fDir / "resources";
        ASSERT_TRUE(scratch::WriteFile(fPath, ""));
        BResources writer(fPath.c_str());
        ASSERT_EQ(writer.InitCheck(), B_OK);
        // The embedded NUL makes the stored data longer than its first string, so reading ID 1
        // must stop at "Hello".
        const char text[] = "Hello\0after";
        writer.AddResource(B_STRING_TYPE, 1, text, sizeof(text));
        // Thirteen bytes is the text without any terminator.
        writer.AddResource(B_STRING_TYPE, 2, "no terminator", 13);
        const uint8 number[] = {0x78, 0x56, 0x34, 0x12};
        // On a little-endian host these bytes read as 0x12345678; ID 4 stores only the first
        // three, too few for an int32.
        writer.AddResource(B_INT32_TYPE, 3, number, sizeof(number));
        writer.AddResource(B_INT32_TYPE, 4, number, 3);
        const uint8 small[] = {0xFE, 0xFF};
        writer.AddResource(B_INT16_TYPE, 5, small, sizeof(small));
        // Any nonzero byte reads as true.
        const uint8 truth = 2;
        writer.AddResource(B_BOOL_TYPE, 6, &truth, 1);
        const uint8 colour[] = {10, 20, 30, 255};
        writer.AddResource(B_RGB_COLOR_TYPE, 7, colour, sizeof(colour));
        const float rect[] = {1.5f, 2.0f, 101.5f, 52.0f}; // little-endian host
        writer.AddResource(B_RECT_TYPE, 8, rect, sizeof(rect));
        ASSERT_EQ(writer.Sync(), B_OK);
        // The lookups use a second BResources opened after Sync, so they see what was written to
        // the file.
        ASSERT_EQ(fResources.SetTo(fPath.c_str()), B_OK);
    }

    scratch::Dir fDir;
    std::string fPath;
    BResources fResources;
};

} // namespace

TEST_F(LibFindResourceTest, TextIsCutAtItsTerminatorAndToTheBuffer)
{
    char buffer[32];
    ASSERT_TRUE(LibFindStringResource(1, buffer, sizeof(buffer), &fResources));
    EXPECT_STREQ(buffer, "Hello");
    ASSERT_TRUE(LibFindStringResource(2, buffer, sizeof(buffer), &fResources));
    EXPECT_STREQ(buffer, "no terminator");
    char tiny[5];
    ASSERT_TRUE(LibFindStringResource(2, tiny, sizeof(tiny), &fResources));
    // A five-byte buffer keeps four characters plus the terminator.
    EXPECT_STREQ(tiny, "no t");
    strcpy(buffer, "kept");
    EXPECT_FALSE(LibFindStringResource(99, buffer, sizeof(buffer), &fResources));
    // ID 3 has the int32 type, so a string lookup fails even though the ID exists, and the buffer
    // keeps "kept".
    EXPECT_FALSE(LibFindStringResource(3, buffer, sizeof(buffer), &fResources)); // a LONG
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(LibFindResourceTest, NumbersNeedTheirExactSize)
{
    int32 number = 0;
    ASSERT_TRUE(LibFindLongResource(3, number, &fResources));
    EXPECT_EQ(number, 0x12345678);
    number = 7;
    EXPECT_FALSE(LibFindLongResource(4, number, &fResources)); // three bytes
    EXPECT_EQ(number, 7);
    int16 small = 0;
    ASSERT_TRUE(LibFindShortResource(5, small, &fResources));
    // The bytes FE FF read little-endian give 0xFFFE, which is -2 as int16.
    EXPECT_EQ(small, -2);
    EXPECT_FALSE(LibFindShortResource(3, small, &fResources));
    bool truth = false;
    ASSERT_TRUE(LibFindBoolResource(6, truth, &fResources));
    EXPECT_TRUE(truth);
}

TEST_F(LibFindResourceTest, ColoursAndRectangles)
{
    rgb_color colour = {};
    ASSERT_TRUE(LibFindRGBResource(7, colour, &fResources));
    EXPECT_EQ(colour.red, 10);
    EXPECT_EQ(colour.green, 20);
    EXPECT_EQ(colour.blue, 30);
    EXPECT_EQ(colour.alpha, 255);
    BRect rect;
    ASSERT_TRUE(LibFindRectResource(8, rect, &fResources));
    EXPECT_FLOAT_EQ(rect.left, 1.5f);
    EXPECT_FLOAT_EQ(rect.top, 2.0f);
    EXPECT_FLOAT_EQ(rect.right, 101.5f);
    EXPECT_FLOAT_EQ(rect.bottom, 52.0f);
    // ID 7 holds a four-byte colour, not a rectangle, so the lookup fails.
    EXPECT_FALSE(LibFindRectResource(7, rect, &fResources));
}

TEST(LibFindResource, RunningProgramWithoutResourcesFindsNothing)
{
    int32 number = 5;
    // With no resource object given, nothing is found and the output keeps 5; a BResources set to
    // no file fails the same way.
    EXPECT_FALSE(LibFindLongResource(1, number));
    EXPECT_EQ(number, 5);
    BResources unattached;
    EXPECT_FALSE(LibFindLongResource(1, number, &unattached));
}
