/*
 * Builds the dry-run plan in three passes run by the constructor: the installation folder, then
 * each item's placement and links, then boot-script sections. Every step goes through Add, which
 * keeps actions in order and drops repeats, and Exists, which treats what the earlier installation
 * in the same folder placed as already gone. FolderOf turns destination keywords into paths and,
 * on a custom folder's first use, plans its creation or replacement, remembered in fCustomUsed.
 * Report then writes the collected actions and byte totals as one JSON event or as text.
 */
#include "DryRun.h"

#include "BootHooks.h"
#include "BootScript.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "LibEventLines.h"
#include "FindDirectory.h"
#include "InstallConfig.h"
#include "InstallSelection.h"
#include "InstallationStatus.h"
#include "LibDirNames.h"
#include "LibString.h"
#include "Path.h"
#include "TreeOps.h"
#include "Volume.h"

#include <algorithm>

namespace
{

constexpr const char* kDesktopSuffix = ".desktop";

// Joins without doubling the slash at the root: Join("/", "apps") gives "/apps", Join("/boot",
// "apps") gives "/boot/apps".
std::string Join(const std::string& folder, const std::string& leaf)
{
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// The part after the last slash, or the whole path when it has none: "/a/b/c" gives "c".
std::string Leaf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

DryRun::DryRun(const InstallConfig& engine, const InstallationStatus& earlier, bool replace)
    : fEngine(engine), fReplace(replace)
{
    fFolder = InstallationStatus::FolderUnder(engine, engine.DestinationPath());
    // Set before any planning because PlanFolder creates this folder and every replacement names
    // it as where the original goes; empty means originals are removed.
    if (engine.GetBool(config::kOptSaveReplaced))
        fSavedFiles = Join(fFolder, "Saved Files");
    // PlanFolder runs first: it fills and sorts fEarlierEntries, which Exists searches during the
    // later passes.
    PlanFolder(earlier);
    PlanItems();
    PlanScripts();
    BVolume volume = FolderVolume(engine.DestinationPath());
    // Free space is known only when the volume could be read; otherwise fBytesFree stays -1 and
    // the report shows it as unknown.
    if (volume.InitCheck() == B_OK)
        fBytesFree = int64(volume.FreeBytes());
}

void DryRun::Add(const char* action, const std::string& path, const std::string& detail)
{
    // A folder several items go to is made once.
    for (const Action& planned : fActions) {
        // Only action and path are compared, so a repeat with a different detail is dropped and
        // the first detail stands.
        if (planned.action == action && planned.path == path)
            return;
    }
    fActions.push_back({action, path, detail});
}

bool DryRun::Exists(const std::string& path) const
{
    // A path the earlier installation placed counts as absent, since its removal comes first;
    // binary_search needs fEarlierEntries sorted, as PlanFolder leaves it.
    return TreeOps::Exists(path) &&
           !std::binary_search(fEarlierEntries.begin(), fEarlierEntries.end(), path);
}

void DryRun::PlanFolder(const InstallationStatus& earlier)
{
    if (fFolder.empty())
        return;
    // An earlier installation in this very folder is removed as a whole and its recorded entries
    // are read from its deinstaller; any other existing folder at this path goes to the Trash
    // instead.
    if (earlier.Installed() && earlier.InstallationFolder() == fFolder) {
        Add("remove-installation", fFolder, earlier.InstalledVersion());
        BMessage records(0);
        const char* path = nullptr;
        // When the deinstaller's records can't be loaded no entries are known, and Exists reports
        // everything on disk as present.
        if (LoadConfiguration(&records, earlier.DeinstallerPath().c_str()) == B_OK) {
            for (int32 index = 0;
                 records.FindString(config::kRecordInstalled, index, &path) == B_OK; index++)
                fEarlierEntries.push_back(path);
        }
        std::sort(fEarlierEntries.begin(), fEarlierEntries.end());
    } else if (TreeOps::Exists(fFolder)) {
        Add("trash", fFolder);
    }
    // Of the folders and files planned here, only the deinstaller adds to the bytes needed.
    Add("create", fFolder);
    if (!fSavedFiles.empty())
        Add("create", fSavedFiles);
    if (fEngine.GetBool(config::kOptLog))
        Add("create", Join(fFolder, "Log"));
    Add("create", Join(fFolder, fEngine.GetString(config::kAppName) + " " +
                                    fEngine.GetString(config::kVersion) + " Deinstaller"));
    fBytesNeeded += fEngine.GetInt64(config::kDeinstallerSize);
}

std::string DryRun::FolderOf(const std::string& keyword)
{
    // An empty keyword or the user-selected one means the installation folder itself, with nothing
    // planned.
    if (keyword.empty() || keyword == config::kUserSelected)
        return fFolder;
    BMessage custom;
    fEngine.FindMessage(config::kCustomFolder, &custom);
    BMessage entry;
    for (int32 index = 0; custom.FindMessage(config::kCustomFolderEntry, index, &entry) == B_OK;
         index++) {
        // The first custom entry with this name decides; if its root can't be found the result is
        // empty, without trying the standard names.
        if (entry.GetString(config::kCustomFolderName) != keyword)
            continue;
        BPath root;
        if (find_directory(directory_which(entry.GetInt32(config::kCustomRootDir)), &root,
                           false) != B_OK)
            return std::string();
        std::string sub = entry.GetString(config::kCustomSubDir);
        // Leading slashes are dropped so the sub-folder stays under the root: "//lib/x" under
        // "/boot/home" gives "/boot/home/lib/x"; an empty or all-slash sub-folder names the root
        // itself.
        size_t start = sub.find_first_not_of('/');
        std::string folder = start == std::string::npos
                                 ? std::string(root.Path())
                                 : BPath::Normalize(Join(root.Path(), sub.substr(start)));
        // Only the first use of a keyword plans a replace or create; later items going to the same
        // custom folder just get its path.
        bool first = std::find(fCustomUsed.begin(), fCustomUsed.end(), keyword) == fCustomUsed.end();
        if (first) {
            fCustomUsed.push_back(keyword);
            if (entry.GetBool(config::kCustomReplaceExisting) && Exists(folder))
                Add("replace", folder,
                    fSavedFiles.empty() ? "removed" : "saved to " + Join(fSavedFiles, Leaf(folder)));
            else if (!Exists(folder))
                Add("create", folder);
        }
        return folder;
    }
    directory_which code;
    LibString path;
    // Any other keyword must be a standard directory name; an unknown one, or one without a path,
    // gives empty, which callers treat as an unknown destination.
    if (!LibGetStdDirName(keyword.c_str(), code) || !LibGetStdDirPath(code, path, false, nullptr))
        return std::string();
    return path.String();
}

void DryRun::PlanPlace(const std::string& path, const std::string& policy)
{
    // Nothing there: the entry is simply created, whatever the policy.
    if (!Exists(path)) {
        Add("create", path);
        return;
    }
    std::string original;
    if (policy == config::kPrompt && !fReplace)
        return; // answered "Don't Replace": the existing entry stays and nothing is placed
    // Rename keeps the original beside the new entry; otherwise it is saved when saving is on,
    // else removed: "/boot/apps/Tool" with fSavedFiles "/x/Saved Files" gives "saved to /x/Saved
    // Files/Tool".
    if (policy == config::kRename)
        original = "renamed aside in its folder";
    else if (!fSavedFiles.empty())
        original = "saved to " + Join(fSavedFiles, Leaf(path));
    else
        original = "removed";
    Add("replace", path, original);
}

void DryRun::PlanItems()
{
    BMessage instructions;
    fEngine.FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        // Only items marked for installation to the system are planned; their size counts even
        // when their destination turns out unknown.
        if (!item.GetBool(config::kInstallToSystem))
            continue;
        fBytesNeeded += config::ItemSize(item);
        std::string leaf = config::LeafOf(item.GetString(config::kFileName).c_str());
        BMessage meta;
        item.FindMessage(config::kInstallMeta, &meta);
        std::string folder = FolderOf(meta.GetString(config::kDestination));
        if (folder.empty()) {
            Add("create", Join(fFolder, leaf), "its destination is unknown; it stays here");
            continue;
        }
        if (folder != fFolder && !Exists(folder))
            Add("create", folder);
        std::string placed = Join(folder, leaf);
        // Items in the installation folder are created outright, since that folder is new or its
        // earlier entries count as gone; elsewhere the item's destination-exists policy settles a
        // conflict.
        if (folder == fFolder)
            Add("create", placed);
        else
            PlanPlace(placed, meta.GetString(config::kDestinationExists));

        std::string link = meta.GetString(config::kLink);
        if (link.empty() || link == config::kNone)
            continue;
        std::string linkFolder = FolderOf(link);
        // No link is planned when its folder is unknown or the link would land on the placed item
        // itself.
        if (linkFolder.empty() || Join(linkFolder, leaf) == placed)
            continue;
        if (!Exists(linkFolder))
            Add("create", linkFolder);
        // An applications folder reached by a keyword other than the user-selected one gets a menu
        // entry and icons instead of a link.
        if (link != config::kUserSelected && RunLinks::IsApplicationsFolder(linkFolder)) {
            // "Editor" becomes "Editor.desktop"; a leaf longer than nine characters that already
            // ends in ".desktop" keeps its name.
            std::string name = leaf.size() > 9 && leaf.ends_with(kDesktopSuffix)
                                   ? leaf
                                   : leaf + kDesktopSuffix;
            std::string entry = Join(linkFolder, name);
            // An existing entry is settled by the item's link-exists policy before the menu entry
            // is planned.
            if (Exists(entry))
                PlanPlace(entry, meta.GetString(config::kLinkExists));
            Add("menu-entry", entry, placed);
            for (const std::string& icon :
                 RunLinks::IconPaths(fEngine, item, leaf.c_str(), linkFolder, placed)) {
                // The icon's folder is everything before its last slash, created when it is not
                // there.
                std::string iconFolder = icon.substr(0, icon.find_last_of('/'));
                if (!Exists(iconFolder))
                    Add("create", iconFolder);
                Add("icon", icon);
            }
        } else {
            std::string path = Join(linkFolder, leaf);
            if (Exists(path))
                PlanPlace(path, meta.GetString(config::kLinkExists));
            Add("link", path, placed);
        }
    }
}

void DryRun::PlanScripts()
{
    struct Script {
        const char* option;
        const char* tag;
        const char* file;
    };
    const Script scripts[] = {
        {config::kEditBootscript, config::kEditBootscriptTag, "UserBootscript"},
        {config::kEditSetupEnv, config::kEditSetupEnvTag, "UserSetupEnvironment"},
    };
    std::vector<std::string> hooks;
    for (const Script& script : scripts) {
        if (!fEngine.GetBool(script.option))
            continue;
        // Each enabled script gets a section under its configured tag, and a login hook when
        // HookPath finds one for that script.
        std::string path = BootScriptPath(script.file);
        Add("script-section", path, fEngine.GetString(script.tag));
        std::string hook = BootHooks::HookPath(path);
        if (!hook.empty())
            Add("login-hook", hook, path);
    }
    if (fEngine.GetBool(config::kOptCreateStartup)) {
        // Called only for what it plans when the start-up keyword names a custom folder; the path
        // itself is not needed.
        FolderOf(config::kStartUpFolder);
        std::string path = BootScriptPath("UserBootscript");
        Add("script-section", path, "StartUpFolder");
    }
}

void DryRun::Report(LibEventLines& events, FILE* out) const
{
    // With events on, the whole plan goes out as a single "plan" event and no text is written;
    // empty details and unknown free space become JSON nulls.
    if (events.IsOn()) {
        std::vector<LibJsonObject> actions;
        for (const Action& action : fActions) {
            LibJsonObject json;
            json.Add("action", action.action).Add("path", action.path);
            if (action.detail.empty())
                json.AddNull("detail");
            else
                json.Add("detail", action.detail);
            actions.push_back(json);
        }
        LibJsonObject plan;
        plan.Add("installation_folder", fFolder)
            .Add("actions", actions)
            .Add("bytes_needed", fBytesNeeded);
        if (fBytesFree >= 0)
            plan.Add("bytes_free", fBytesFree);
        else
            plan.AddNull("bytes_free");
        events.Write("plan", plan);
        return;
    }
    fprintf(out, "Dry run: nothing is changed.\n");
    for (const Action& action : fActions) {
        // Action names are padded to 19 columns, the length of "remove-installation", so the paths
        // line up.
        fprintf(out, "%-19s %s", action.action.c_str(), action.path.c_str());
        if (!action.detail.empty())
            fprintf(out, " (%s)", action.detail.c_str());
        fprintf(out, "\n");
    }
    fprintf(out, "Disk space needed: %lld bytes", static_cast<long long>(fBytesNeeded));
    if (fBytesFree >= 0)
        fprintf(out, " (%lld bytes free)", static_cast<long long>(fBytesFree));
    fprintf(out, "\n");
}
