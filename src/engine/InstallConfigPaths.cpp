// The destination the front end sets, and the keywords it asks about.
#include "InstallConfig.h"

#include "Configuration.h"
#include "InstallSelection.h"
#include "Path.h"
#include "TreeOps.h"

#include <string>

bool InstallConfig::GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                               const std::string& savedFiles, std::string* result)
{
    return fRun.Destinations().GetNewPath(keyword, customFolders, volume, savedFiles, result);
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
    return TreeOps::Exists(path.Path());
}
