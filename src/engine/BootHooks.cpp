/*
 * Decides from a boot script's folder and leaf name whether the desktop needs a hook to run it,
 * and places or removes that hook. KindOf sorts the script into the user's or the system's boot
 * folder and into the environment script or the boot script; HookPath maps each kind to its hook
 * file, and Place and RemoveUnused write or delete that file. The user's environment script is
 * hooked through a fenced section in each of the user's login files, edited through ScriptSection.
 * Every other hook is a whole file, written only when its text differs.
 */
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

// The only leaf names KindOf recognises; any other file of a boot folder gets no hook.
constexpr const char* kEnvironmentScript = "UserSetupEnvironment";
constexpr const char* kBootScript = "UserBootscript";
constexpr const char* kProfile = ".profile";
// The backup that RemoveUnused deletes along with a script left blank.
constexpr const char* kBackupSuffix = ".orig";

// The part before the last slash: "/a/b" gives "/a", "/a" gives "/", and a name without a slash
// gives empty. KindOf treats empty as no hook, and MakeFolder's upward walk stops there.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash the whole path is the leaf.
std::string LeafOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when find_directory fails. KindOf rejects an empty script folder first, so an empty
// standard folder never matches.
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
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    for (char c : LeafOf(scriptPath))
        name += char(std::tolower(static_cast<unsigned char>(c)));
    return name + extension;
}

// The shell lines that read the environment script. In the user's login files they are
// read once per shell, though a bash login file may read ~/.profile too.
std::string SourceLines(const std::string& scriptPath, bool once)
{
    // Quoting lets a path with spaces survive the shell's word splitting.
    std::string quoted = ScriptSection::Quoted(scriptPath);
    std::string lines = "# Settings of installed software, kept in the environment script.\n";
    // The plain form is used for the system's profile.d script. The once form tests
    // "${VELQUOR_ENVIRONMENT_READ:-}", which still works in a shell running with set -u.
    if (!once)
        return lines + "if [ -r " + quoted + " ]; then\n\t. " + quoted + "\nfi";
    return lines + "if [ -z \"${VELQUOR_ENVIRONMENT_READ:-}\" ] && [ -r " + quoted +
           " ]; then\n\tVELQUOR_ENVIRONMENT_READ=1\n\t. " + quoted + "\nfi";
}

// The login files of the user that get the profile section: ~/.profile, which every
// login shell and most desktop sessions read, and the bash login file that bash reads
// instead when there is one (never made here).
std::vector<std::string> UserLoginFiles()
{
    // ~/.profile is listed even when missing, so PlaceLoginSection creates it. Only the first
    // existing bash file is added, because bash reads just the first of these it finds.
    std::vector<std::string> files{HomeFolder() + "/.profile"};
    for (const char* bash : {"/.bash_profile", "/.bash_login"}) {
        std::string path = HomeFolder() + bash;
        if (LibExists(path.c_str())) {
            files.push_back(path);
            break;
        }
    }
    return files;
}

// Adds the fenced section to the login file at path unless it is there as it should be.
bool PlaceLoginSection(const std::string& path, const std::string& lines)
{
    std::string text;
    // A missing file starts from empty text. An existing one that cannot be read fails instead of
    // being overwritten.
    if (LibExists(path.c_str()) && !ScriptSection::Read(path, &text))
        return false;
    std::string tag = BootHooks::kProfileTag;
    std::string section = "#BEGIN_" + tag + "\n" + lines + "\n#END_" + tag + "\n";
    // Only an exact copy of the section counts as placed. A section with other lines leads to a
    // rewrite through Edit, which makes repeated calls idempotent.
    if (ScriptSection::Has(text, tag) && text.find(section) != std::string::npos)
        return true;
    return ScriptSection::Write(path, ScriptSection::Edit(text, tag, lines.c_str()),
                                ".velquor-tmp");
}

// Removes the fenced section from the login file at path; a file left empty goes.
bool RemoveLoginSection(const std::string& path)
{
    std::string text;
    // A missing login file has nothing to remove and counts as success.
    if (!LibExists(path.c_str()))
        return true;
    if (!ScriptSection::Read(path, &text))
        return false;
    bool removed = false;
    std::string rest = ScriptSection::Edit(text, BootHooks::kProfileTag, nullptr, &removed);
    // A file without the section is left untouched.
    if (!removed)
        return true;
    if (rest.empty()) {
        BEntry entry(path.c_str(), false);
        return entry.Remove() == B_OK;
    }
    return ScriptSection::Write(path, rest, ".velquor-tmp");
}

// Place compares this text with the hook on disk, so any change here rewrites existing autostart
// entries on the next Place.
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
    // An entry that cannot be set up, or that does not exist, counts as removed, so RemoveUnused
    // succeeds on files already gone.
    if (entry.InitCheck() != B_OK || !entry.Exists())
        return true;
    return entry.Remove() == B_OK;
}

bool IsBlank(const std::string& text)
{
    // Only spaces, tabs, CR and LF count as blank; an empty string is blank.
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
        // For example, the system's environment script gets
        // <etc>/profile.d/velquor-usersetupenvironment.sh. The user's gets ~/.profile alone here,
        // while EditedFiles also lists the bash login file.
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

std::vector<std::string> BootHooks::EditedFiles(const std::string& scriptPath)
{
    bool systemWide = false;
    if (KindOf(scriptPath, &systemWide) == Kind::kEnvironment && !systemWide)
        return UserLoginFiles();
    return {};
}

bool BootHooks::MakeFolder(const std::string& path, std::vector<std::string>* created)
{
    std::vector<std::string> missing;
    std::string current = path;
    // Collects the missing folders upward, deepest first, stopping at an existing one, "/" or
    // empty. For /a/b/c with only /a present, missing is {/a/b/c, /a/b}.
    while (!current.empty() && current != "/" && !LibExists(current.c_str())) {
        missing.push_back(current);
        current = FolderOf(current);
    }
    // When nothing is missing, success needs the existing path to be a directory.
    if (missing.empty())
        return BEntry(path.c_str(), true).IsDirectory();
    // A single call with the full path; the list collected above is reported only after it
    // succeeds.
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
    // A script without a hook is success, not failure.
    if (kind == Kind::kNone)
        return true;
    std::string hook = HookPath(scriptPath);
    // The hook's folder is made first; for the user's profile that is the home folder.
    if (hook.empty() || !MakeFolder(FolderOf(hook), createdFolders))
        return false;

    if (kind == Kind::kEnvironment && !systemWide) {
        // The user's login files are the user's: only the fenced section is ours.
        bool ok = true;
        for (const std::string& file : UserLoginFiles())
            ok = PlaceLoginSection(file, SourceLines(scriptPath, true)) && ok;
        return ok;
    }
    std::string text = kind == Kind::kBootScript ? AutostartText(scriptPath, systemWide)
                                                 : SourceLines(scriptPath, false) + "\n";
    std::string current;
    // An unchanged hook is not rewritten.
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
    // A script that still holds any section keeps its hook.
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

    if (kind == Kind::kEnvironment && !systemWide) {
        for (const std::string& file : UserLoginFiles())
            ok = RemoveLoginSection(file) && ok;
        return ok;
    }
    std::string hook = HookPath(scriptPath);
    // A hook that is already gone is no failure.
    if (hook.empty() || !LibExists(hook.c_str()))
        return ok;
    return RemoveFile(hook) && ok;
}
