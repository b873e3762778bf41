/*
 * Helpers over the configuration's install_instructions message and its install_file entries:
 * listing them and their install types, writing the selection into each entry's install_to_system
 * flag, and finding an entry by the leaf of its file_name. They work on copies of the nested
 * messages, so only MarkSelection writes anything back. The other functions pick where an
 * installation starts and which volume to measure for it. RefForPath serves both
 * InitialDestination and FolderVolume, and it also yields a ref for a folder that does not exist
 * yet.
 */
#include "InstallSelection.h"

#include "Configuration.h"
#include "Entry.h"
#include "Environment.h"
#include "FindDirectory.h"
#include "HostTypes.h"
#include "LibDirNames.h"
#include "Path.h"
#include "Volume.h"
#include "VolumeRoster.h"

#include <cstring>

std::vector<std::string> InstallTypesOf(const BMessage& item)
{
    std::vector<std::string> types;
    BMessage meta;
    if (item.FindMessage(config::kInstallMeta, &meta) != B_OK)
        return types;
    // Any entry with install_meta is Standard; Minimum is added only when optional equals
    // config::kFalse exactly.
    types.push_back(config::kStandardType);
    if (meta.GetString(config::kOptional) == config::kFalse)
        types.push_back(config::kMinimumType);
    return types;
}

std::vector<BMessage> InstallItemsOf(const BMessage& config)
{
    std::vector<BMessage> items;
    BMessage instructions;
    if (config.FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return items;
    BMessage item;
    // Indexes are read upward until the first missing one, so the items keep package order.
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++)
        items.push_back(item);
    return items;
}

void MarkSelection(BMessage* engine, const std::vector<bool>& selected)
{
    BMessage instructions;
    if (engine->FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return;
    BMessage item;
    // Only the first selected.size() entries are written; entries past it keep whatever flag they
    // had, and a selection longer than the entries stops at the last entry.
    for (int32 index = 0; index < int32(selected.size()); index++) {
        if (instructions.FindMessage(config::kInstallFile, index, &item) != B_OK)
            break;
        // Replacing when the flag is present and adding it otherwise leaves one install_to_system
        // value per entry.
        if (item.HasBool(config::kInstallToSystem))
            item.ReplaceBool(config::kInstallToSystem, selected[index]);
        else
            item.AddBool(config::kInstallToSystem, selected[index]);
        instructions.ReplaceMessage(config::kInstallFile, index, &item);
    }
    // instructions is a copy, so without this write-back none of the flags would reach the engine.
    engine->ReplaceMessage(config::kInstallInstructions, &instructions);
}

bool RefForPath(const char* path, entry_ref* ref)
{
    if (path == nullptr || *path == '\0')
        return false;
    // The path is normalized when BPath accepts it; otherwise the raw text is used as given.
    BPath absolute(path, nullptr, true);
    const char* full = absolute.InitCheck() == B_OK ? absolute.Path() : path;
    BEntry entry(full);
    if (entry.GetRef(ref) == B_OK)
        return true;
    // A folder that does not exist yet: keep its path, so the engine reports it.
    std::string text = full;
    // For a missing "/boot/home/new", the name is "new" and the parent "/boot/home"; for "/x" the
    // parent is "/"; for a bare "x" it is ".".
    size_t slash = text.find_last_of('/');
    entry_ref named;
    named.name = slash == std::string::npos ? text : text.substr(slash + 1);
    named.parentPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    *ref = named;
    return true;
}

bool DefaultStandardFolder(const BMessage& config, BPath* folder)
{
    const char* folderName = nullptr;
    directory_which code;
    return config.FindString(config::kOptDefaultFolder, &folderName) == B_OK &&
           LibGetStdDirName(folderName, code) && find_directory(code, folder, false) == B_OK;
}

entry_ref InitialDestination(const BMessage& config)
{
    entry_ref ref;
    BVolume boot;
    BPath home;
    // Home comes from the boot volume, or from HOME as a fallback; if neither is found, ref stays
    // default.
    if (BVolumeRoster().GetBootVolume(&boot) == B_OK && boot.GetHomeDirectory(&home) == B_OK)
        RefForPath(home.Path(), &ref);
    else if (std::string env; Environment::Get("HOME", &env))
        RefForPath(env.c_str(), &ref);

    // The standard folder is the destination whether or not it exists yet; the
    // installation creates it, so every run goes to the same place.
    BPath folder;
    // A named standard folder overrides home.
    if (DefaultStandardFolder(config, &folder))
        RefForPath(folder.Path(), &ref);
    return ref;
}

BVolume FolderVolume(const std::string& folder)
{
    // The folder's own device: a destination that is a mount point is measured on the
    // mounted volume, not on the one holding its directory entry. A folder the
    // installation will create is measured on the volume of its nearest existing parent.
    std::string path = folder;
    // Climbs toward the root: for "/a/b/c" where only "/a" exists, it stats "/a/b/c", then "/a/b",
    // then "/a". "/x" steps to "/", and "/" steps to "", which ends the loop.
    while (!path.empty()) {
        BEntry entry(path.c_str(), true);
        struct stat st;
        if (entry.GetStat(&st) == B_OK)
            return BVolume(DeviceOf(st.st_dev));
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            break;
        path = slash == 0 && path.size() > 1 ? "/" : path.substr(0, slash);
    }
    // Reached only when no component could be stat'ed, so the ref's device is used.
    entry_ref ref;
    RefForPath(folder.c_str(), &ref);
    return BVolume(ref.device);
}

int32 FindInstallItem(const BMessage& config, const char* leaf, BMessage* item)
{
    BMessage instructions;
    if (config.FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return -1;
    BMessage candidate;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &candidate) == B_OK;
         index++) {
        const char* fileName = nullptr;
        if (candidate.FindString(config::kFileName, &fileName) != B_OK)
            continue;
        // Entries without file_name are skipped, and the first leaf match wins.
        if (std::strcmp(config::LeafOf(fileName), leaf) == 0) {
            if (item != nullptr)
                *item = candidate;
            return index;
        }
    }
    return -1;
}
