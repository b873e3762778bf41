#include "InstallerWriter.h"

#include "Configuration.h"
#include "File.h"
#include "LibAppResource.h"
#include "LibTempFolder.h"
#include "ProcessFacts.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The installer's own help, stored into the stub when it is built, stays unless the
// manifest brings a help file of its own.
bool IsPackageResource(type_code type, int32 id, bool replaceHelp)
{
    if (type == config::kConfigResourceType)
        return id == config::kConfigResourceId;
    return type == config::kArchiveResourceType &&
           (id == config::kDeinstallerResourceId ||
            (id == config::kHelpResourceId && replaceHelp) || id >= config::kItemResourceBase);
}

// Removes what an earlier build left in the stub, so that no stale item outlives it.
status_t RemovePackageResources(LibAppResource& resources, bool replaceHelp)
{
    std::vector<std::pair<type_code, int32>> stale;
    type_code type = 0;
    int32 id = 0;
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, nullptr, nullptr); index++) {
        if (IsPackageResource(type, id, replaceHelp))
            stale.emplace_back(type, id);
    }
    for (const auto& [staleType, staleId] : stale) {
        status_t status = resources.RemoveResource(staleType, staleId);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

// Archives file under entryName: a copy so named in a private folder is what is zipped.
bool AddRenamedEntry(LibAppResource& resources, const std::string& file, const char* entryName,
                     int32 id, const char* resourceName, std::string* problem)
{
    LibTempFolder folder("vqbuild");
    if (folder.InitCheck() != B_OK) {
        *problem = "cannot make a temporary folder";
        return false;
    }
    const std::string copy = folder.ChildPath(entryName);
    std::error_code error;
    fs::copy_file(file, copy, error);
    if (error) {
        *problem = "cannot copy \"" + file + "\": " + error.message();
        return false;
    }
    if (!resources.AddEntry(copy.c_str(), id, resourceName)) {
        *problem = "cannot archive \"" + file + "\"";
        return false;
    }
    return true;
}

status_t WriteResources(const BuildPlan& plan, const std::string& path, std::string* problem)
{
    LibAppResource resources(path.c_str(), B_READ_WRITE);
    if (!resources.IsAttached() || resources.InitCheck() != B_OK) {
        *problem = "the stub's resources cannot be opened";
        return resources.InitCheck() != B_OK ? resources.InitCheck() : B_ERROR;
    }
    status_t status = RemovePackageResources(resources, !plan.help.empty());
    if (status != B_OK) {
        *problem = "cannot remove the stub's old package resources";
        return status;
    }
    const std::vector<uint8> flat = plan.configuration.Flatten();
    status = resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                   flat.data(), flat.size(), config::kConfigResourceName);
    if (status != B_OK) {
        *problem = "cannot store the configuration";
        return status;
    }
    for (size_t index = 0; index < plan.items.size(); index++) {
        const BuildItem& item = plan.items[index];
        if (!resources.AddEntry(item.source.c_str(), config::kItemResourceBase + int32(index),
                                item.name.c_str())) {
            *problem = "cannot archive \"" + item.source + "\"";
            return B_ERROR;
        }
    }
    if (!plan.deinstaller.empty() &&
        !AddRenamedEntry(resources, plan.deinstaller, config::kDeinstallerResourceName,
                         config::kDeinstallerResourceId, config::kDeinstallerResourceName, problem))
        return B_ERROR;
    if (!plan.help.empty() &&
        !AddRenamedEntry(resources, plan.help, InstallerWriter::kHelpEntryName,
                         config::kHelpResourceId, config::kHelpResourceName, problem))
        return B_ERROR;
    status = resources.Sync();
    if (status != B_OK)
        *problem = "cannot write the installer's resources";
    return status;
}

} // namespace

status_t InstallerWriter::Write(const BuildPlan& plan, const std::string& stub,
                                const std::string& output, std::string* problem)
{
    std::error_code error;
    if (!fs::is_regular_file(stub, error)) {
        *problem = "the stub \"" + stub + "\" is not a file";
        return B_ENTRY_NOT_FOUND;
    }
    if (fs::is_directory(output, error)) {
        *problem = "the output \"" + output + "\" is a folder";
        return B_IS_A_DIRECTORY;
    }
    const fs::path target = fs::absolute(output, error);
    const fs::path partial =
        target.parent_path() /
        ("." + target.filename().string() + ".partial-" + std::to_string(CurrentProcessId()));
    fs::remove(partial, error);
    fs::copy_file(stub, partial, error);
    if (error) {
        *problem = "cannot copy the stub to \"" + partial.string() + "\": " + error.message();
        return B_IO_ERROR;
    }
    const fs::perms runnable = fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::permissions(partial, runnable, fs::perm_options::add, error);

    status_t status = WriteResources(plan, partial.string(), problem);
    if (status == B_OK) {
        fs::rename(partial, target, error);
        if (error) {
            *problem = "cannot move the installer into place: " + error.message();
            status = B_IO_ERROR;
        }
    }
    if (status != B_OK)
        fs::remove(partial, error);
    return status;
}
