/*
 * Checks the table of standard directory names, which holds forty rows in a fixed order followed
 * by a row without a name. It covers exact, case-sensitive lookup in both directions, what stays
 * untouched when a lookup fails, and the paths the codes resolve to, including the leaf argument
 * and the create flag.
 */
#include "LibDirNames.h"

#include "Path.h"
#include "Scratch.h"
#include "Volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Holds one expected table row, with its numeric code and its name.
struct Row {
    int32 code;
    const char* name;
};

// The vocabulary as configurations use it, in table order.
const Row kRows[] = {
    {0, "Desktop"},
    {1, "Trash"},
    {1000, "BeOS"},
    {1001, "BeOS System"},
    {1002, "BeOS Add-Ons"},
    {1003, "BeOS Boot"},
    {1004, "BeOS Fonts"},
    {1005, "BeOS Libraries"},
    {1006, "BeOS Servers"},
    {1007, "BeOS Applications"},
    {1008, "BeOS Bin"},
    {1009, "BeOS Etc"},
    {1010, "BeOS Documentation"},
    {1011, "BeOS Preferences"},
    {2000, "Common"},
    {2001, "Common System"},
    {2002, "Common Add-Ons"},
    {2003, "Common Boot"},
    {2004, "Common Fonts"},
    {2005, "Common Libraries"},
    {2006, "Common Servers"},
    {2007, "Common Bin"},
    {2008, "Common Etc"},
    {2009, "Common Documentation"},
    {2010, "Common Settings"},
    {2011, "Common Develop"},
    {2012, "Common Log"},
    {2013, "Common Spool"},
    {2014, "Common Temporary"},
    {2015, "Common Var"},
    {3000, "User"},
    {3001, "User Configuration"},
    {3002, "User Add-Ons"},
    {3003, "User Boot"},
    {3004, "User Fonts"},
    {3005, "User Libraries"},
    {3006, "User Settings"},
    {3007, "User Deskbar"},
    {4000, "Applications"},
    {4001, "Preferences"},
};

} // namespace

TEST(LibDirNames, TableHoldsTheFortyRowsInOrderAndEndsWithoutAName)
{
    ASSERT_EQ(kLibStdDirNameCount, 40);
    ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), 40u);
    for (int32 i = 0; i < kLibStdDirNameCount; i++) {
        // Both sides are compared as int32, so the enum's type does not enter the comparison.
        EXPECT_EQ(int32(lib_be_dir_names[i].code), kRows[i].code) << i;
        EXPECT_STREQ(lib_be_dir_names[i].name, kRows[i].name) << i;
    }
    // The row just past the last counted row marks the end with a null name.
    EXPECT_EQ(lib_be_dir_names[kLibStdDirNameCount].name, nullptr);
}

TEST(LibDirNames, EveryRowIsFoundByNameAndByCode)
{
    for (const Row& row : kRows) {
        directory_which code = B_APPS_DIRECTORY;
        EXPECT_TRUE(LibGetStdDirName(row.name, code)) << row.name;
        EXPECT_EQ(int32(code), row.code) << row.name;
        // Starting from "stale" shows that a lookup by code overwrites the name.
        LibString name("stale");
        EXPECT_TRUE(LibGetStdDirName(directory_which(row.code), name)) << row.code;
        EXPECT_STREQ(name.String(), row.name);
        EXPECT_TRUE(LibStdDirNameExists(row.name));
    }
}

TEST(LibDirNames, LookupIsExactAndCaseSensitive)
{
    directory_which code = B_DESKTOP_DIRECTORY;
    EXPECT_TRUE(LibGetStdDirName("User Settings", code));
    EXPECT_EQ(code, B_USER_SETTINGS_DIRECTORY);
    code = B_TRASH_DIRECTORY;
    for (const char* name :
         {"user settings", "User Selected", "User Settings ", " User", "", "BeOS Bin\n", "Users"})
        EXPECT_FALSE(LibGetStdDirName(name, code)) << name;
    EXPECT_FALSE(LibGetStdDirName(nullptr, code));
    EXPECT_EQ(code, B_TRASH_DIRECTORY); // untouched when not found
    EXPECT_FALSE(LibStdDirNameExists("User Selected"));
    EXPECT_FALSE(LibStdDirNameExists(nullptr));

    LibString name("kept");
    // Code 5000 lies beyond the table, and code 2 falls in the gap between Trash and BeOS. A
    // failed lookup by code leaves the name as it was.
    EXPECT_FALSE(LibGetStdDirName(directory_which(5000), name));
    EXPECT_FALSE(LibGetStdDirName(directory_which(2), name));
    EXPECT_STREQ(name.String(), "kept");
}

TEST(LibDirNames, PathsFollowTheUsersFoldersAndAppendTheLeaf)
{
    LibString path;
    ASSERT_TRUE(LibGetStdDirPath(B_USER_SETTINGS_DIRECTORY, path));
    // The user settings folder is whatever XDG_CONFIG_HOME holds.
    EXPECT_STREQ(path.String(), getenv("XDG_CONFIG_HOME"));
    ASSERT_TRUE(LibGetSettingsPath(path));
    EXPECT_STREQ(path.String(), getenv("XDG_CONFIG_HOME"));
    // No folder is created and no volume is given. The leaf "a b/c" is appended after a slash,
    // spaces and inner slash included.
    ASSERT_TRUE(LibGetStdDirPath(B_USER_DIRECTORY, path, false, nullptr, "a b/c"));
    EXPECT_EQ(std::string(path.String()), scratch::Home() + "/a b/c");
    ASSERT_TRUE(LibGetStdDirPath(B_BEOS_BIN_DIRECTORY, path));
    EXPECT_EQ(std::string(path.String()), scratch::SystemRoot() + "/bin");
    // A failed path lookup, unlike a failed name lookup, empties the output.
    EXPECT_FALSE(LibGetStdDirPath(directory_which(77), path));
    EXPECT_STREQ(path.String(), "");
}

TEST(LibDirNames, CreateFlagMakesTheFolder)
{
    LibString path;
    ASSERT_TRUE(LibGetStdDirPath(B_APPS_DIRECTORY, path));
    // Removing the Applications folder makes the create flag build both levels of the nested path.
    std::filesystem::remove_all(path.String());
    ASSERT_TRUE(LibGetStdDirPath(B_PREFERENCES_DIRECTORY, path, true));
    EXPECT_TRUE(std::filesystem::is_directory(path.String()));
    EXPECT_EQ(std::string(path.String()), scratch::Home() + "/Applications/Preferences");
    BVolume unusable;
    // A default-constructed BVolume makes the lookup fail.
    EXPECT_FALSE(LibGetStdDirPath(B_USER_DIRECTORY, path, false, &unusable));
}
