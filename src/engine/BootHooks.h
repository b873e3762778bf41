// BootHooks: what makes the desktop run the boot scripts. The user's environment script
// is read by login shells through a fenced section of ~/.profile (and of the bash login
// file bash reads instead, when the user has one; the script is read once per shell
// either way), the user's boot script
// runs at login through an XDG autostart entry; the same scripts in the system's boot
// folder use /etc/profile.d and /etc/xdg/autostart under the system root. Other files of
// a boot folder have no hook. Stateless; called on the installation worker or by the
// deinstaller.
#pragma once

#include <string>
#include <vector>

class BootHooks
{
public:
    // The profile section's tag.
    static constexpr const char* kProfileTag = "VelquorSetupEnvironment";

    // Makes the desktop run the script at scriptPath (idempotent). Folders made for the
    // hook are appended to createdFolders when given. False when the script has a hook
    // and it could not be placed.
    static bool Place(const std::string& scriptPath,
                      std::vector<std::string>* createdFolders = nullptr);
    // When the script at scriptPath holds no section any more, removes its hook (lines
    // outside sections are the user's own, and ran at login only because of the hook
    // installations placed); a script left blank goes too, with its backup, and so does a
    // profile left empty. False when something of that could not be removed.
    static bool RemoveUnused(const std::string& scriptPath);

    // The file that holds the script's hook (the profile, an autostart entry or a
    // profile.d script); empty when the script has none.
    static std::string HookPath(const std::string& scriptPath);
    // The user's own files that Place edits for the script (the login files that get the
    // profile section); empty when the hook is a file of its own.
    static std::vector<std::string> EditedFiles(const std::string& scriptPath);

    // Makes the folder at path with its missing parents, appending each one made (deepest
    // first) to created when given; true when the folder is there.
    static bool MakeFolder(const std::string& path, std::vector<std::string>* created);

private:
    enum class Kind { kNone, kEnvironment, kBootScript };
    static Kind KindOf(const std::string& scriptPath, bool* systemWide);
};
