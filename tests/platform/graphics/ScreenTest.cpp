/*
 * Checks that BScreen takes its frame and colour space from the ScreenFactsProvider installed with
 * BScreen::SetProvider when it is constructed. Without a provider, or when the provider declines,
 * the screen is invalid and empty. ProviderScope confines each provider to one test.
 */
#include "Screen.h"

#include <gtest/gtest.h>

namespace
{

// Installs a provider for the duration of a test and removes it afterwards.
class ProviderScope
{
public:
    explicit ProviderScope(ScreenFactsProvider provider) { BScreen::SetProvider(provider); }
    ~ProviderScope() { BScreen::SetProvider(nullptr); }
};

} // namespace

TEST(Screen, WithoutDisplayIsZeroByZeroWithNoColor)
{
    // No provider is installed here, so the screen is invalid and its frame is the inverted
    // rectangle (0, 0, -1, -1).
    BScreen screen(B_MAIN_SCREEN_ID);
    EXPECT_FALSE(screen.IsValid());
    EXPECT_EQ(screen.ColorSpace(), B_NO_COLOR_SPACE);
    EXPECT_EQ(screen.Frame(), BRect(0, 0, -1, -1));
    EXPECT_FALSE(screen.Frame().IsValid());
}

TEST(Screen, ReportsWhatTheProviderSays)
{
    screen_id asked = {-1};
    ProviderScope scope([&](screen_id id, screen_facts* facts) {
        asked = id;
        facts->frame = BRect(0, 0, 1919, 1079);
        facts->space = B_RGB32;
        return true;
    });
    BScreen screen;
    // The default constructor asks for the main screen.
    EXPECT_EQ(asked.id, B_MAIN_SCREEN_ID.id);
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.Frame(), BRect(0, 0, 1919, 1079));
    EXPECT_EQ(screen.ColorSpace(), B_RGB32);
}

TEST(Screen, ProviderThatKnowsNoScreenLeavesItEmpty)
{
    ProviderScope scope([](screen_id, screen_facts* facts) {
        // Facts written by a provider that returns false are discarded.
        facts->space = B_RGB32; // written but disowned by returning false
        return false;
    });
    BScreen screen(screen_id{3});
    EXPECT_FALSE(screen.IsValid());
    EXPECT_EQ(screen.ColorSpace(), B_NO_COLOR_SPACE);
    EXPECT_EQ(screen.Frame(), BRect());
}

TEST(Screen, SnapshotOutlivesProviderChange)
{
    BScreen before;
    {
        ProviderScope scope([](screen_id, screen_facts* facts) {
            facts->frame = BRect(0, 0, 799, 599);
            facts->space = B_CMAP8;
            return true;
        });
        BScreen during;
        EXPECT_EQ(during.ColorSpace(), B_CMAP8);
        EXPECT_EQ(before.ColorSpace(), B_NO_COLOR_SPACE);
        // A BScreen keeps the facts read at construction, so the copy still reports them after the
        // provider is removed.
        before = during;
    }
    BScreen after;
    EXPECT_EQ(before.Frame(), BRect(0, 0, 799, 599));
    EXPECT_FALSE(after.IsValid());
}
