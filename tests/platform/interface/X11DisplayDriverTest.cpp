/*
 * Checks that DpiFromResources picks the Xft.dpi value out of resource database text. No text,
 * other names and non-numbers give 0; with -96 then 192, the result is 192.
 */
#include "X11DisplayDriver.h"

#include <gtest/gtest.h>

TEST(X11DisplayDriver, SettingsDpiIsTheResourceDatabasesXftDpiLine)
{
    struct Case {
        const char* resources;
        float dpi;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120.5\nXft.hinting:\t1\n", 120.5f},
        // Only a line's own name counts, and only a positive number.
        {"MyXft.dpi:\t200\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\nXft.dpi:\t192\n", 192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11DisplayDriver::DpiFromResources(c.resources), c.dpi)
            << (c.resources != nullptr ? c.resources : "(none)");
}
