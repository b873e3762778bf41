// Destination keywords: custom folders of the configuration first, then the standard
// folders; and whether the installation folder is already there.
#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "HostTypes.h"
#include "InstallRun.h"
#include "InstallSelection.h"
#include "LibDirNames.h"
#include "LibFile.h"
#include "LibString.h"
#include "Path.h"
#include "TreeOps.h"
#include "Volume.h"

#include <string>

namespace
{

// Whether path is folder itself or lies inside it (both normalised).
bool IsSameOrInside(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    if (folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Whether the standard folder code, on the boot volume or on volume, is path or lies
// inside it.
bool HoldsStandardFolder(const std::string& path, directory_which code, BVolume* volume)
{
    BPath folder;
    if (find_directory(code, &folder, false, nullptr) == B_OK &&
        IsSameOrInside(folder.Path(), path))
        return true;
    if (volume != nullptr && find_directory(code, &folder, false, volume) == B_OK &&
        IsSameOrInside(folder.Path(), path))
        return true;
    return false;
}

// Whether a custom folder at path may be cleared away: only a folder strictly inside its
// root folder that neither is nor holds a standard folder, the installation folder or its
// destination, so that a configuration can never have a whole system or user folder, or
// the installation in progress, deleted.
bool MayClear(const std::string& path, const std::string& root, const std::string& installFolder,
              BVolume* volume)
{
    if (path == root || !IsSameOrInside(path, root))
        return false;
    if (!installFolder.empty() && IsSameOrInside(installFolder, path))
        return false;
    for (const lib_dir_name* row = lib_be_dir_names; row->name != nullptr; row++) {
        if (HoldsStandardFolder(path, row->code, volume))
            return false;
    }
    return true;
}

// Whether anything, a dangling link included, is at path.
bool EntryExists(const std::string& path)
{
    return TreeOps::Exists(path);
}

} // namespace

void InstallConfig::TakeCustomFolders(InstallRun* run)
{
    FindMessage(config::kCustomFolder, &run->customFolders);
}

bool InstallConfig::GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                               const std::string& savedFiles, std::string* result)
{
    if (result == nullptr)
        return false;
    result->clear();
    if (keyword == nullptr)
        return false;

    BVolume installVolume(volume);
    BVolume* onVolume = installVolume.InitCheck() == B_OK ? &installVolume : nullptr;

    BMessage entry;
    for (int32 index = 0;
         customFolders != nullptr &&
         customFolders->FindMessage(config::kCustomFolderEntry, index, &entry) == B_OK;
         index++) {
        if (entry.GetString(config::kCustomFolderName) != keyword)
            continue;

        BPath root;
        if (find_directory(directory_which(entry.GetInt32(config::kCustomRootDir)), &root, false,
                           onVolume) != B_OK)
            return false;
        // The folder below the root may lie deeper than a path object reaches.
        std::string subDir = entry.GetString(config::kCustomSubDir);
        size_t start = subDir.find_first_not_of('/');
        const std::string path =
            start == std::string::npos
                ? std::string(root.Path())
                : BPath::Normalize(InstallRun::Join(root.Path(), subDir.substr(start)));

        bool replaceExisting = entry.GetBool(config::kCustomReplaceExisting);
        if (replaceExisting && EntryExists(path)) {
            // Without a known installation folder the destination itself is protected.
            std::string installFolder = DestinationPath();
            std::string created = GetString(config::kOptCreatedFolder);
            if (!installFolder.empty() && !created.empty())
                installFolder = BPath::Normalize(InstallRun::Join(installFolder, created));
            if (!MayClear(path, root.Path(), installFolder, onVolume)) {
                fprintf(stderr, "InstallConfig::GetNewPath: not clearing %s\n", path.c_str());
            } else if (GetBool(config::kOptSaveReplaced)) {
                // Whatever cannot be saved stays where it is.
                SaveExisting(path, savedFiles);
            } else {
                RemoveReplaced(path);
            }
        }
        if (!EntryExists(path))
            MakeFolder(path);

        if (replaceExisting) {
            entry.ReplaceBool(config::kCustomReplaceExisting, false);
            customFolders->ReplaceMessage(config::kCustomFolderEntry, index, &entry);
        }
        *result = path;
        return true;
    }

    directory_which code;
    if (!LibGetStdDirName(keyword, code))
        return false;
    LibString path;
    if (!LibGetStdDirPath(code, path, false, nullptr))
        return false;
    if (!EntryExists(path.String()))
        MakeFolder(path.String());
    *result = path.String();
    return true;
}

void InstallConfig::SetDestination(const std::string& path)
{
    // As the file panel would name the folder: absolute, its folder part without links.
    BPath absolute(path.c_str(), nullptr, true);
    fDestinationPath = absolute.InitCheck() == B_OK ? absolute.Path() : path;
}

entry_ref InstallConfig::Destination() const
{
    entry_ref ref;
    RefForPath(fDestinationPath.c_str(), &ref);
    return ref;
}

bool InstallConfig::DoesDestinationExist() const
{
    std::string destination = DestinationPath();
    std::string created = GetString(config::kOptCreatedFolder);
    if (destination.empty() || created.empty())
        return false;
    BPath path(destination.c_str(), created.c_str());
    if (path.InitCheck() != B_OK)
        return false;
    // A link of that name counts too, wherever it points.
    return EntryExists(path.Path());
}

void InstallConfig::MakeFolder(const std::string& path)
{
    // The folders that are missing, from the deepest up to the first that exists.
    std::vector<std::string> missing;
    std::string current = path;
    while (!current.empty() && current != "/" && !EntryExists(current)) {
        missing.push_back(current);
        size_t slash = current.find_last_of('/');
        if (slash == std::string::npos)
            break;
        current = slash == 0 ? "/" : current.substr(0, slash);
    }
    // Journalled before they are made, outermost first, so that undoing removes the
    // deepest first.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        fJournal.Note({"folder", *it});
    if (!Libmkdir(path.c_str()))
        return;
    for (const std::string& folder : missing) {
        if (EntryExists(folder))
            fCreated.push_back(folder);
    }
}

BVolume InstallConfig::DestinationVolume() const
{
    // The folder's own device: a destination that is a mount point is measured on the
    // mounted volume, not on the one holding its directory entry. A folder the
    // installation will create is measured on the volume of its nearest existing parent.
    std::string path = DestinationPath();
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
    return BVolume(Destination().device);
}
