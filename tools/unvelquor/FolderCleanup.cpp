#include "FolderCleanup.h"

#include "Configuration.h"
#include "InstallJournal.h"
#include "ProcessFacts.h"
#include "TreeOps.h"

#include <algorithm>
#include <cstdio>

namespace
{

size_t Depth(const std::string& path)
{
    return static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

// The entry at path taken as itself, never through a final link.
struct stat StatOf(const std::string& path, bool* exists)
{
    struct stat info = {};
    *exists = TreeOps::Stat(path, &info) == B_OK;
    return info;
}

bool IsRealFolder(const std::string& path)
{
    bool exists;
    struct stat info = StatOf(path, &exists);
    return exists && S_ISDIR(info.st_mode);
}

// The names in a real folder (a link to a folder is not walked).
std::vector<std::string> Children(const std::string& path)
{
    std::vector<std::string> children;
    if (!IsRealFolder(path))
        return children;
    std::vector<std::string> names;
    TreeOps::List(path, &names);
    for (const std::string& name : names)
        children.push_back(path + "/" + name);
    return children;
}

} // namespace

bool FolderCleanup::IsAcceptablePath(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        if (component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void FolderCleanup::_Fail(const std::string& message, std::vector<std::string>* failures)
{
    fprintf(stderr, "%s\n", message.c_str());
    failures->push_back(message);
}

void FolderCleanup::RemoveOwn(const std::string& installFolder, const std::string& tag,
                              const std::string& installationId)
{
    // Without records, what in the installation folder carries both its tag and its
    // installation's id is still surely its own.
    if (installationId.empty() || tag.empty() || !IsAcceptablePath(installFolder))
        return;
    const std::vector<std::string> names{config::kDeinstallAttribute,
                                         InstallJournal::kInstallationAttribute};
    for (const std::string& child : Children(installFolder)) {
        TreeOps::Prune(
            child, names,
            [&tag, &installationId](const TreeOps::Visit& visit) {
                return visit.values[0] == tag && visit.values[1] == installationId;
            },
            nullptr);
    }
}

void FolderCleanup::RemoveCreated(const std::vector<std::string>& created)
{
    // Folders the installation made for its items go when nothing else was put there,
    // deepest first, so that a folder emptied of made folders goes too.
    std::vector<std::string> folders = created;
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    for (const std::string& folder : folders) {
        if (!IsAcceptablePath(folder))
            continue;
        // At any depth; a link in a made folder's place is no folder.
        if (IsRealFolder(folder) && Children(folder).empty())
            TreeOps::RemoveEntry(folder);
    }
}

std::vector<std::string> FolderCleanup::_OwnLeaves(const std::string& installFolder)
{
    std::vector<std::string> leaves{installFolder + "/" + InstallJournal::kFileName};
    bool exists;
    struct stat logInfo = StatOf(installFolder + "/Log", &exists);
    if (exists && !S_ISDIR(logInfo.st_mode))
        leaves.push_back(installFolder + "/Log");
    const std::string savedFiles = installFolder + "/Saved Files";
    if (IsRealFolder(savedFiles) && Children(savedFiles).empty())
        leaves.push_back(savedFiles);
    // The running deinstaller, found by its node so that a link in the folder's path
    // cannot hide it.
    std::string self;
    bool selfExists = false;
    struct stat selfInfo = {};
    if (GetExecutablePath(&self) == B_OK)
        selfInfo = StatOf(self, &selfExists);
    for (const std::string& child : Children(installFolder)) {
        bool childExists;
        struct stat childInfo = StatOf(child, &childExists);
        if (selfExists && childExists && S_ISREG(childInfo.st_mode) &&
            childInfo.st_dev == selfInfo.st_dev && childInfo.st_ino == selfInfo.st_ino)
            leaves.push_back(child);
    }
    return leaves;
}

void FolderCleanup::RemoveInstallFolder(const std::string& installFolder,
                                        std::vector<std::string>* failures)
{
    if (installFolder.empty())
        return;
    if (!IsAcceptablePath(installFolder) || installFolder == "/") {
        _Fail("Refused to remove the installation folder \"" + installFolder + "\"", failures);
        return;
    }
    bool exists;
    struct stat info = StatOf(installFolder, &exists);
    if (!exists)
        return;
    if (!S_ISDIR(info.st_mode)) {
        fprintf(stderr, "Kept \"%s\": it is no longer a folder\n", installFolder.c_str());
        return;
    }
    // After a failure the deinstaller, its configuration and the journal stay, so that
    // it can run again.
    if (!failures->empty()) {
        fprintf(stderr, "Kept \"%s\" with the deinstaller, to try again\n", installFolder.c_str());
        return;
    }
    const std::string scriptCopies = installFolder + "/" + InstallJournal::kScriptCopies;
    if (IsRealFolder(scriptCopies))
        TreeOps::Remove(scriptCopies);
    for (const std::string& leaf : _OwnLeaves(installFolder)) {
        if (!TreeOps::Exists(leaf))
            continue;
        status_t status = TreeOps::RemoveEntry(leaf);
        if (status != B_OK)
            _Fail("Could not remove \"" + leaf + "\": " + StatusText(status), failures);
    }
    if (!Children(installFolder).empty()) {
        fprintf(stderr, "Kept \"%s\": it holds entries that were not installed with it\n",
                installFolder.c_str());
        return;
    }
    status_t status = TreeOps::RemoveEntry(installFolder);
    if (status != B_OK)
        _Fail("Could not remove \"" + installFolder + "\": " + StatusText(status), failures);
}
