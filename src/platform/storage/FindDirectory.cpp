/*
 * Resolves each directory_which code to a folder path by looking it up in kFolders, which pairs
 * the code with a base folder and a path relative to it. find_directory picks how to resolve that
 * base: BootBase uses this session's roots and XDG variables, read on each call, and
 * OtherVolumeBase places the standard layout under another volume's mount point. It then joins the
 * relative part, optionally creates the folder and stores the result in the caller's BPath.
 * Desktop supplies the desktop base by reading the user's user-dirs.dirs file, falling back to
 * "<home>/Desktop".
 */
#include "FindDirectory.h"

#include "Directory.h"
#include "Path.h"
#include "Volume.h"
#include "WholeFile.h"

#include <sstream>

namespace
{

// Which root a kFolders row is relative to; BootBase and OtherVolumeBase each switch over every
// value.
enum class Base { kRoot, kHome, kConfig, kData, kTemp, kDesktop };

struct Folder {
    directory_which which;
    Base base;
    // Path below the base; an empty string means the base itself, since JoinFolder returns the
    // folder alone for "".
    const char* relative;
};

// Searched linearly by find_directory without breaking, so a code listed twice would resolve to
// its last row; some codes share a path, e.g. both B_BEOS_SYSTEM_DIRECTORY and
// B_BEOS_LIB_DIRECTORY give "<root>/usr/lib".
const Folder kFolders[] = {
    {B_DESKTOP_DIRECTORY, Base::kDesktop, ""},
    {B_TRASH_DIRECTORY, Base::kData, "Trash/files"},
    {B_BEOS_DIRECTORY, Base::kRoot, "usr"},
    {B_BEOS_SYSTEM_DIRECTORY, Base::kRoot, "usr/lib"},
    {B_BEOS_ADDONS_DIRECTORY, Base::kRoot, "usr/lib/add-ons"},
    {B_BEOS_BOOT_DIRECTORY, Base::kRoot, "etc/boot"},
    {B_BEOS_FONTS_DIRECTORY, Base::kRoot, "usr/share/fonts"},
    {B_BEOS_LIB_DIRECTORY, Base::kRoot, "usr/lib"},
    {B_BEOS_SERVERS_DIRECTORY, Base::kRoot, "usr/libexec"},
    {B_BEOS_APPS_DIRECTORY, Base::kRoot, "usr/share/applications"},
    {B_BEOS_BIN_DIRECTORY, Base::kRoot, "bin"},
    {B_BEOS_ETC_DIRECTORY, Base::kRoot, "etc"},
    {B_BEOS_DOCUMENTATION_DIRECTORY, Base::kRoot, "usr/share/doc"},
    {B_BEOS_PREFERENCES_DIRECTORY, Base::kRoot, "usr/share/preferences"},
    {B_COMMON_DIRECTORY, Base::kRoot, "usr/local"},
    {B_COMMON_SYSTEM_DIRECTORY, Base::kRoot, "usr/local/lib"},
    {B_COMMON_ADDONS_DIRECTORY, Base::kRoot, "usr/local/lib/add-ons"},
    {B_COMMON_BOOT_DIRECTORY, Base::kRoot, "etc/xdg/autostart"},
    {B_COMMON_FONTS_DIRECTORY, Base::kRoot, "usr/local/share/fonts"},
    {B_COMMON_LIB_DIRECTORY, Base::kRoot, "usr/local/lib"},
    {B_COMMON_SERVERS_DIRECTORY, Base::kRoot, "usr/local/libexec"},
    {B_COMMON_BIN_DIRECTORY, Base::kRoot, "usr/local/bin"},
    {B_COMMON_ETC_DIRECTORY, Base::kRoot, "usr/local/etc"},
    {B_COMMON_DOCUMENTATION_DIRECTORY, Base::kRoot, "usr/local/share/doc"},
    {B_COMMON_SETTINGS_DIRECTORY, Base::kRoot, "etc"},
    {B_COMMON_DEVELOP_DIRECTORY, Base::kRoot, "usr/local/include"},
    {B_COMMON_LOG_DIRECTORY, Base::kRoot, "var/log"},
    {B_COMMON_SPOOL_DIRECTORY, Base::kRoot, "var/spool"},
    {B_COMMON_TEMP_DIRECTORY, Base::kTemp, ""},
    {B_COMMON_VAR_DIRECTORY, Base::kRoot, "var"},
    {B_USER_DIRECTORY, Base::kHome, ""},
    {B_USER_CONFIG_DIRECTORY, Base::kConfig, ""},
    {B_USER_ADDONS_DIRECTORY, Base::kData, "add-ons"},
    {B_USER_BOOT_DIRECTORY, Base::kConfig, "boot"},
    {B_USER_FONTS_DIRECTORY, Base::kData, "fonts"},
    {B_USER_LIB_DIRECTORY, Base::kHome, ".local/lib"},
    {B_USER_SETTINGS_DIRECTORY, Base::kConfig, ""},
    {B_USER_DESKBAR_DIRECTORY, Base::kData, "applications"},
    {B_APPS_DIRECTORY, Base::kHome, "Applications"},
    {B_PREFERENCES_DIRECTORY, Base::kHome, "Applications/Preferences"},
};

// The desktop as the user's XDG configuration names it ("$HOME/..." or an absolute path).
std::string Desktop(const std::string& home, const std::string& config)
{
    // An empty text yields no lines, so the loop is skipped and the "<home>/Desktop" fallback
    // applies.
    std::string text;
    // The file is a few lines; a huge one is no configuration of the user's.
    WholeFile::ReadStart(config + "/user-dirs.dirs", 1024 * 1024, &text);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        // The size check rejects a line that is just the key, whose last character is the key's
        // own opening quote rather than a closing one.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 ||
            line.back() != '"')
            continue;
        // The text between the quotes: for XDG_DESKTOP_DIR="$HOME/Desktop" this is
        // "$HOME/Desktop", which becomes "/home/u/Desktop" when home is "/home/u".
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Only an absolute value with no ".." anywhere is taken; any other matching line is
        // skipped and the scan continues, so the first acceptable line wins.
        if (!value.empty() && value[0] == '/' && value.find("..") == std::string::npos)
            return BPath::Normalize(value);
    }
    return JoinFolder(home, "Desktop");
}

} // namespace

namespace
{

// A base folder on a volume other than the boot volume, mounted at mount: the standard
// layout below it, with no variables of this session.
std::string OtherVolumeBase(Base base, const std::string& mount)
{
    // Every base except kRoot and kTemp sits under this folder; with mount "/mnt/disk", kData
    // gives "/mnt/disk/home/.local/share".
    const std::string home = JoinFolder(mount, "home");
    switch (base) {
    case Base::kRoot:
        return mount;
    case Base::kHome:
        return home;
    case Base::kConfig:
        return JoinFolder(home, ".config");
    case Base::kData:
        return JoinFolder(home, ".local/share");
    case Base::kTemp:
        return JoinFolder(mount, "tmp");
    case Base::kDesktop:
        return JoinFolder(home, "Desktop");
    }
    // Reached only for a value outside the enumerators, which no switch case covers.
    return mount;
}

// The user's configuration folder: XDG_CONFIG_HOME, else ~/.config.
std::string ConfigFolder(const std::string& home)
{
    std::string config = EnvironmentFolder("XDG_CONFIG_HOME");
    return config.empty() ? JoinFolder(home, ".config") : config;
}

// A base folder of this session: the roots and the XDG variables as they are set.
std::string BootBase(Base base)
{
    // Each case reads the environment at call time, so a changed HOME or XDG variable takes effect
    // on the next find_directory.
    switch (base) {
    case Base::kRoot:
        return SystemRoot();
    case Base::kHome:
        return HomeFolder();
    case Base::kConfig:
        return ConfigFolder(HomeFolder());
    case Base::kData: {
        std::string data = EnvironmentFolder("XDG_DATA_HOME");
        return data.empty() ? JoinFolder(HomeFolder(), ".local/share") : data;
    }
    case Base::kTemp: {
        std::string temp = EnvironmentFolder("TMPDIR");
        // TMPDIR must be absolute to count; otherwise the temporary folder is "tmp" under the
        // system root.
        return temp.empty() ? JoinFolder(SystemRoot(), "tmp") : temp;
    }
    case Base::kDesktop:
        // The configuration folder is found the same way as for kConfig, so XDG_CONFIG_HOME also
        // moves where user-dirs.dirs is read from.
        return Desktop(HomeFolder(), ConfigFolder(HomeFolder()));
    }
    return SystemRoot();
}

} // namespace

// A null path, an unknown code and an uninitialised volume are all rejected with B_BAD_VALUE
// before any file system work.
status_t find_directory(directory_which which, BPath* path, bool create, BVolume* volume)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    const Folder* folder = nullptr;
    for (const auto& candidate : kFolders)
        if (candidate.which == which)
            folder = &candidate;
    if (folder == nullptr)
        return B_BAD_VALUE;
    if (volume != nullptr && volume->InitCheck() != B_OK)
        return B_BAD_VALUE;
    // No volume and the boot volume both use the session's bases; only another volume uses its
    // mount point.
    const bool otherVolume = volume != nullptr && !volume->IsBootVolume();
    const std::string base = otherVolume ? OtherVolumeBase(folder->base, volume->Entry().mountPoint)
                                         : BootBase(folder->base);
    // E.g. B_USER_ADDONS_DIRECTORY with XDG_DATA_HOME unset and HOME "/home/u" gives
    // "/home/u/.local/share/add-ons".
    std::string result = JoinFolder(base, folder->relative);
    if (create) {
        // On a creation failure its status is returned and path is not touched by this function.
        status_t status = create_directory(result.c_str(), 0755);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(result.c_str());
}
