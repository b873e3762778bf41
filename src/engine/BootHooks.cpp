#include "BootHooks.h"

#include "Entry.h"
#include "FindDirectory.h"
#include "LibDesktopEntry.h"
#include "LibFile.h"
#include "Path.h"
#include "ScriptSection.h"

#include <cctype>

namespace
{

constexpr const char* kEnvironmentScript = "UserSetupEnvironment";
constexpr const char* kBootScript = "UserBootscript";
constexpr const char* kProfile = ".profile";
constexpr const char* kBackupSuffix = ".orig";

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StandardFolder(directory_which which)
{
    BPath path;
    if (find_directory(which, &path) != B_OK)
        return std::string();
    return path.Path();
}

// The hook's own file name, after the script's ("velquor-userbootscript.desktop").
std::string HookName(const std::string& scriptPath, const char* extension)
{
    std::string name = "velquor-";
    for (char c : LeafOf(scriptPath))
        name += char(std::tolower(static_cast<unsigned char>(c)));
    return name + extension;
}

// The shell lines that read the environment script, for a profile.
std::string SourceLines(const std::string& scriptPath)
{
    std::string quoted = ScriptSection::Quoted(scriptPath);
    return "# Settings of installed software, kept in the user's environment script.\n"
           "if [ -r " +
           quoted + " ]; then\n\t. " + quoted + "\nfi";
}

std::string AutostartText(const std::string& scriptPath, bool systemWide)
{
    LibDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", systemWide ? "System boot script" : "User boot script");
    entry.Set("Comment", "Runs the commands installed software placed in the boot script");
    entry.SetExec({"/bin/sh", scriptPath});
    entry.Set("NoDisplay", "true");
    entry.Set("X-GNOME-Autostart-enabled", "true");
    return entry.Text();
}

bool RemoveFile(const std::string& path)
{
    BEntry entry(path.c_str(), false);
    if (entry.InitCheck() != B_OK || !entry.Exists())
        return true;
    return entry.Remove() == B_OK;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

BootHooks::Kind BootHooks::KindOf(const std::string& scriptPath, bool* systemWide)
{
    std::string folder = FolderOf(scriptPath);
    std::string user = StandardFolder(B_USER_BOOT_DIRECTORY);
    std::string system = StandardFolder(B_BEOS_BOOT_DIRECTORY);
    if (folder.empty() || (folder != user && folder != system))
        return Kind::kNone;
    *systemWide = folder != user;
    std::string leaf = LeafOf(scriptPath);
    if (leaf == kEnvironmentScript)
        return Kind::kEnvironment;
    if (leaf == kBootScript)
        return Kind::kBootScript;
    return Kind::kNone;
}

std::string BootHooks::HookPath(const std::string& scriptPath)
{
    bool systemWide = false;
    switch (KindOf(scriptPath, &systemWide)) {
    case Kind::kEnvironment:
        if (systemWide)
            return StandardFolder(B_BEOS_ETC_DIRECTORY) + "/profile.d/" +
                   HookName(scriptPath, ".sh");
        return HomeFolder() + "/" + kProfile;
    case Kind::kBootScript:
        if (systemWide)
            return StandardFolder(B_COMMON_BOOT_DIRECTORY) + "/" + HookName(scriptPath, ".desktop");
        return StandardFolder(B_USER_CONFIG_DIRECTORY) + "/autostart/" +
               HookName(scriptPath, ".desktop");
    case Kind::kNone:
        break;
    }
    return std::string();
}

bool BootHooks::MakeFolder(const std::string& path, std::vector<std::string>* created)
{
    std::vector<std::string> missing;
    std::string current = path;
    while (!current.empty() && current != "/" && !LibExists(current.c_str())) {
        missing.push_back(current);
        current = FolderOf(current);
    }
    if (missing.empty())
        return BEntry(path.c_str(), true).IsDirectory();
    if (!Libmkdir(path.c_str()))
        return false;
    if (created != nullptr)
        created->insert(created->end(), missing.begin(), missing.end());
    return true;
}

bool BootHooks::Place(const std::string& scriptPath, std::vector<std::string>* createdFolders)
{
    bool systemWide = false;
    Kind kind = KindOf(scriptPath, &systemWide);
    if (kind == Kind::kNone)
        return true;
    std::string hook = HookPath(scriptPath);
    if (hook.empty() || !MakeFolder(FolderOf(hook), createdFolders))
        return false;

    std::string text;
    if (kind == Kind::kBootScript) {
        text = AutostartText(scriptPath, systemWide);
    } else if (systemWide) {
        text = SourceLines(scriptPath) + "\n";
    } else {
        // The user's profile is the user's: only the fenced section is ours.
        std::string profile;
        if (LibExists(hook.c_str()) && !ScriptSection::Read(hook, &profile))
            return false;
        text = ScriptSection::Edit(profile, kProfileTag, SourceLines(scriptPath).c_str());
        if (text == profile)
            return true;
    }
    std::string current;
    if (LibExists(hook.c_str()) && ScriptSection::Read(hook, &current) && current == text)
        return true;
    return ScriptSection::Write(hook, text, ".velquor-tmp");
}

bool BootHooks::RemoveUnused(const std::string& scriptPath)
{
    bool systemWide = false;
    Kind kind = KindOf(scriptPath, &systemWide);
    if (kind == Kind::kNone)
        return true;
    std::string script;
    if (LibExists(scriptPath.c_str())) {
        if (!ScriptSection::Read(scriptPath, &script))
            return false;
        if (ScriptSection::HasAny(script))
            return true;
    }
    bool ok = true;
    // A script that holds nothing any more is no one's; nor is the backup of its last edit.
    if (IsBlank(script)) {
        ok = RemoveFile(scriptPath) && ok;
        ok = RemoveFile(scriptPath + kBackupSuffix) && ok;
    }

    std::string hook = HookPath(scriptPath);
    if (hook.empty() || !LibExists(hook.c_str()))
        return ok;
    if (kind == Kind::kEnvironment && !systemWide) {
        std::string profile;
        if (!ScriptSection::Read(hook, &profile))
            return false;
        bool removed = false;
        std::string rest = ScriptSection::Edit(profile, kProfileTag, nullptr, &removed);
        if (!removed)
            return ok;
        if (rest.empty())
            return RemoveFile(hook) && ok;
        return ScriptSection::Write(hook, rest, ".velquor-tmp") && ok;
    }
    return RemoveFile(hook) && ok;
}
