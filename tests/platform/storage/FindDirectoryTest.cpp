/*
 * Checks that find_directory maps each directory_which code to the expected folder under the
 * system root, the home folder, the XDG config and data folders, or the temp folder, as scratch
 * reports them. Environment variables are read on every call, so tests that change them hold an
 * EnvGuard that restores the old value or unsets the variable. Further tests cover refused codes
 * and a null output, the desktop name taken from user-dirs.dirs, and creation of missing folders.
 */
#include "FindDirectory.h"
#include "Directory.h"
#include "Path.h"
#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// Restores one environment variable when the test ends.
class EnvGuard
{
public:
    // The guard records whether the variable was set at all, because an empty value and an unset
    // variable are restored differently.
    explicit EnvGuard(const char* name) : fName(name)
    {
        const char* value = getenv(name);
        fHad = value != nullptr;
        if (fHad)
            fValue = value;
    }
    ~EnvGuard()
    {
        if (fHad)
            setenv(fName, fValue.c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals are passed
    // here.
    const char* fName;
    bool fHad = false;
    std::string fValue;
};

// The helper returns "" when Path() is null, so a failed lookup shows up as a mismatch instead of
// building a std::string from a null pointer.
std::string Find(directory_which which)
{
    BPath path;
    EXPECT_EQ(find_directory(which, &path), B_OK) << which;
    return path.Path() != nullptr ? path.Path() : "";
}

} // namespace

TEST(FindDirectory, EveryCodeMapsToItsFolder)
{
    const std::string R = scratch::SystemRoot();
    const std::string H = scratch::Home();
    const std::string C = H + "/.config";
    const std::string D = H + "/.local/share";
    const std::vector<std::pair<directory_which, std::string>> table = {
        {B_DESKTOP_DIRECTORY, H + "/Desktop"},
        {B_TRASH_DIRECTORY, D + "/Trash/files"},
        {B_BEOS_DIRECTORY, R + "/usr"},
        {B_BEOS_SYSTEM_DIRECTORY, R + "/usr/lib"},
        {B_BEOS_ADDONS_DIRECTORY, R + "/usr/lib/add-ons"},
        {B_BEOS_BOOT_DIRECTORY, R + "/etc/boot"},
        {B_BEOS_FONTS_DIRECTORY, R + "/usr/share/fonts"},
        {B_BEOS_LIB_DIRECTORY, R + "/usr/lib"},
        {B_BEOS_SERVERS_DIRECTORY, R + "/usr/libexec"},
        {B_BEOS_APPS_DIRECTORY, R + "/usr/share/applications"},
        {B_BEOS_BIN_DIRECTORY, R + "/bin"},
        {B_BEOS_ETC_DIRECTORY, R + "/etc"},
        {B_BEOS_DOCUMENTATION_DIRECTORY, R + "/usr/share/doc"},
        {B_BEOS_PREFERENCES_DIRECTORY, R + "/usr/share/preferences"},
        {B_COMMON_DIRECTORY, R + "/usr/local"},
        {B_COMMON_SYSTEM_DIRECTORY, R + "/usr/local/lib"},
        {B_COMMON_ADDONS_DIRECTORY, R + "/usr/local/lib/add-ons"},
        {B_COMMON_BOOT_DIRECTORY, R + "/etc/xdg/autostart"},
        {B_COMMON_FONTS_DIRECTORY, R + "/usr/local/share/fonts"},
        {B_COMMON_LIB_DIRECTORY, R + "/usr/local/lib"},
        {B_COMMON_SERVERS_DIRECTORY, R + "/usr/local/libexec"},
        {B_COMMON_BIN_DIRECTORY, R + "/usr/local/bin"},
        {B_COMMON_ETC_DIRECTORY, R + "/usr/local/etc"},
        {B_COMMON_DOCUMENTATION_DIRECTORY, R + "/usr/local/share/doc"},
        {B_COMMON_SETTINGS_DIRECTORY, R + "/etc"},
        {B_COMMON_DEVELOP_DIRECTORY, R + "/usr/local/include"},
        {B_COMMON_LOG_DIRECTORY, R + "/var/log"},
        {B_COMMON_SPOOL_DIRECTORY, R + "/var/spool"},
        {B_COMMON_TEMP_DIRECTORY, scratch::Temp()},
        {B_COMMON_VAR_DIRECTORY, R + "/var"},
        {B_USER_DIRECTORY, H},
        {B_USER_CONFIG_DIRECTORY, C},
        {B_USER_ADDONS_DIRECTORY, D + "/add-ons"},
        {B_USER_BOOT_DIRECTORY, C + "/boot"},
        {B_USER_FONTS_DIRECTORY, D + "/fonts"},
        {B_USER_LIB_DIRECTORY, H + "/.local/lib"},
        {B_USER_SETTINGS_DIRECTORY, C},
        {B_USER_DESKBAR_DIRECTORY, D + "/applications"},
        {B_APPS_DIRECTORY, H + "/Applications"},
        {B_PREFERENCES_DIRECTORY, H + "/Applications/Preferences"},
    };
    // The count makes sure the table covers all 40 codes.
    EXPECT_EQ(table.size(), 40u);
    for (const auto& [which, folder] : table)
        EXPECT_EQ(Find(which), folder) << which;
    // Fixed numeric values pin down the codes' numbering.
    EXPECT_EQ(B_BEOS_BIN_DIRECTORY, 1008);
    EXPECT_EQ(B_USER_SETTINGS_DIRECTORY, 3006);
    EXPECT_EQ(SystemRoot(), R);
}

TEST(FindDirectory, UnknownCodeIsRefused)
{
    BPath path;
    // Codes 1012 and -1 have no folder, and a null output path is refused too.
    EXPECT_EQ(find_directory(directory_which(1012), &path), B_BAD_VALUE);
    EXPECT_EQ(find_directory(directory_which(-1), &path), B_BAD_VALUE);
    EXPECT_EQ(find_directory(B_USER_DIRECTORY, nullptr), B_BAD_VALUE);
}

TEST(FindDirectory, EnvironmentIsReadOnEveryCallWithDefaults)
{
    // The guards are built before the unsetenv calls, so they capture the original values.
    EnvGuard root("VELQUOR_SYSTEM_ROOT"), config("XDG_CONFIG_HOME"), data("XDG_DATA_HOME"),
        temp("TMPDIR");
    unsetenv("VELQUOR_SYSTEM_ROOT");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    // With nothing set, the root is "/", temp is "/tmp", and config and data fall back to folders
    // under home.
    EXPECT_EQ(SystemRoot(), "/");
    EXPECT_EQ(Find(B_BEOS_BIN_DIRECTORY), "/bin");
    EXPECT_EQ(Find(B_COMMON_TEMP_DIRECTORY), "/tmp");
    EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), scratch::Home() + "/.config");
    EXPECT_EQ(Find(B_TRASH_DIRECTORY), scratch::Home() + "/.local/share/Trash/files");
    // A relative XDG_CONFIG_HOME is ignored, so the lookup falls back to home/.config.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(Find(B_USER_BOOT_DIRECTORY), scratch::Home() + "/.config/boot");
    // The trailing slash on the root does not double up: the result is "/opt/root/var/log".
    setenv("VELQUOR_SYSTEM_ROOT", "/opt/root/", 1);
    EXPECT_EQ(Find(B_COMMON_LOG_DIRECTORY), "/opt/root/var/log");
}

TEST(FindDirectory, DesktopFollowsTheUsersFolderNames)
{
    std::string file = scratch::Home() + "/.config/user-dirs.dirs";
    // The comment line is skipped, and $HOME in the value expands to the home folder.
    ASSERT_TRUE(scratch::WriteFile(file, "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
    EXPECT_EQ(Find(B_DESKTOP_DIRECTORY), scratch::Home() + "/Schreibtisch");
    unlink(file.c_str());
    EXPECT_EQ(Find(B_DESKTOP_DIRECTORY), scratch::Home() + "/Desktop");
}

TEST(FindDirectory, CreateMakesTheFolderAndItsParents)
{
    BPath path;
    // The third argument asks find_directory to create the folder and its parents; opening it as a
    // BDirectory confirms it exists.
    ASSERT_EQ(find_directory(B_COMMON_ADDONS_DIRECTORY, &path, true), B_OK);
    BDirectory dir(path.Path());
    EXPECT_EQ(dir.InitCheck(), B_OK);
}
