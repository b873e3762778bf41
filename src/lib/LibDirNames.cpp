/*
 * Maps standard directory codes to display names through one table ended by a null name, searched
 * linearly in both directions. A code is resolved to a path with find_directory, with an optional
 * leaf appended.
 */
#include "LibDirNames.h"

#include "Path.h"

#include <cstring>

// The last row only ends the table: both loops stop at its null name, so its code is never
// matched.
const lib_dir_name lib_be_dir_names[kLibStdDirNameCount + 1] = {
    {B_DESKTOP_DIRECTORY, "Desktop"},
    {B_TRASH_DIRECTORY, "Trash"},
    {B_BEOS_DIRECTORY, "BeOS"},
    {B_BEOS_SYSTEM_DIRECTORY, "BeOS System"},
    {B_BEOS_ADDONS_DIRECTORY, "BeOS Add-Ons"},
    {B_BEOS_BOOT_DIRECTORY, "BeOS Boot"},
    {B_BEOS_FONTS_DIRECTORY, "BeOS Fonts"},
    {B_BEOS_LIB_DIRECTORY, "BeOS Libraries"},
    {B_BEOS_SERVERS_DIRECTORY, "BeOS Servers"},
    {B_BEOS_APPS_DIRECTORY, "BeOS Applications"},
    {B_BEOS_BIN_DIRECTORY, "BeOS Bin"},
    {B_BEOS_ETC_DIRECTORY, "BeOS Etc"},
    {B_BEOS_DOCUMENTATION_DIRECTORY, "BeOS Documentation"},
    {B_BEOS_PREFERENCES_DIRECTORY, "BeOS Preferences"},
    {B_COMMON_DIRECTORY, "Common"},
    {B_COMMON_SYSTEM_DIRECTORY, "Common System"},
    {B_COMMON_ADDONS_DIRECTORY, "Common Add-Ons"},
    {B_COMMON_BOOT_DIRECTORY, "Common Boot"},
    {B_COMMON_FONTS_DIRECTORY, "Common Fonts"},
    {B_COMMON_LIB_DIRECTORY, "Common Libraries"},
    {B_COMMON_SERVERS_DIRECTORY, "Common Servers"},
    {B_COMMON_BIN_DIRECTORY, "Common Bin"},
    {B_COMMON_ETC_DIRECTORY, "Common Etc"},
    {B_COMMON_DOCUMENTATION_DIRECTORY, "Common Documentation"},
    {B_COMMON_SETTINGS_DIRECTORY, "Common Settings"},
    {B_COMMON_DEVELOP_DIRECTORY, "Common Develop"},
    {B_COMMON_LOG_DIRECTORY, "Common Log"},
    {B_COMMON_SPOOL_DIRECTORY, "Common Spool"},
    {B_COMMON_TEMP_DIRECTORY, "Common Temporary"},
    {B_COMMON_VAR_DIRECTORY, "Common Var"},
    {B_USER_DIRECTORY, "User"},
    {B_USER_CONFIG_DIRECTORY, "User Configuration"},
    {B_USER_ADDONS_DIRECTORY, "User Add-Ons"},
    {B_USER_BOOT_DIRECTORY, "User Boot"},
    {B_USER_FONTS_DIRECTORY, "User Fonts"},
    {B_USER_LIB_DIRECTORY, "User Libraries"},
    {B_USER_SETTINGS_DIRECTORY, "User Settings"},
    {B_USER_DESKBAR_DIRECTORY, "User Deskbar"},
    {B_APPS_DIRECTORY, "Applications"},
    {B_PREFERENCES_DIRECTORY, "Preferences"},
    {B_DESKTOP_DIRECTORY, nullptr},
};

bool LibGetStdDirName(const char* name, directory_which& code)
{
    // A null name returns false and leaves code untouched.
    if (name == nullptr)
        return false;
    // The first matching row wins, and names compare case-sensitively.
    for (const lib_dir_name* row = lib_be_dir_names; row->name != nullptr; row++) {
        if (strcmp(row->name, name) == 0) {
            code = row->code;
            return true;
        }
    }
    return false;
}

// When no row has the code, name is left unchanged.
bool LibGetStdDirName(directory_which code, LibString& name)
{
    for (const lib_dir_name* row = lib_be_dir_names; row->name != nullptr; row++) {
        if (row->code == code) {
            name = row->name;
            return true;
        }
    }
    return false;
}

bool LibStdDirNameExists(const char* name)
{
    // The found code is discarded; only whether the name exists matters.
    directory_which code;
    return LibGetStdDirName(name, code);
}

bool LibGetStdDirPath(directory_which code, LibString& out, bool create, BVolume* volume,
                      const char* leaf)
{
    // out is emptied first, so every failure leaves "" rather than an earlier path.
    out = "";
    BPath path;
    if (find_directory(code, &path, create, volume) != B_OK)
        return false;
    // A null or empty leaf means the directory itself; a failed append returns false with out
    // still "".
    if (leaf != nullptr && leaf[0] != '\0' && path.Append(leaf) != B_OK)
        return false;
    out = path.Path();
    return true;
}

bool LibGetSettingsPath(LibString& out)
{
    // Relies on the declaration's defaults for create, volume and leaf.
    return LibGetStdDirPath(B_USER_SETTINGS_DIRECTORY, out);
}
