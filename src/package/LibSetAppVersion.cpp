/*
 * Builds the installer's own version record and writes a version record into an application file,
 * skipping the write when an equal record is already stored.
 */
#include "LibSetAppVersion.h"

#include "ProcessFacts.h"
#include <cstring>
#include <string>

namespace
{

bool SameRecord(const version_info& a, const version_info& b)
{
    // Every numeric field and both texts must match. The texts are compared by content.
    return a.major == b.major && a.middle == b.middle && a.minor == b.minor &&
           a.variety == b.variety && a.internal == b.internal &&
           std::strcmp(a.short_info, b.short_info) == 0 &&
           std::strcmp(a.long_info, b.long_info) == 0;
}

} // namespace

version_info InstallerVersion()
{
    version_info info;
    info.major = 1;
    info.middle = 1;
    info.minor = 0;
    info.variety = B_FINAL_VERSION;
    info.internal = 0;
    // strncpy fills the rest with NULs, so these short texts stay terminated.
    std::strncpy(info.short_info, "Installer", sizeof(info.short_info) - 1);
    std::strncpy(info.long_info, "Install BeOS applications", sizeof(info.long_info) - 1);
    return info;
}

status_t LibSetAppVersion(const version_info& info, const char* path)
{
    // A null or empty path means the running executable's own file.
    std::string file = path != nullptr ? path : "";
    if (file.empty()) {
        if (GetExecutablePath(&file) != B_OK)
            return B_ENTRY_NOT_FOUND;
    }
    BAppFileInfo appInfo;
    status_t status = appInfo.SetTo(file.c_str());
    if (status != B_OK)
        return status;
    version_info stored;
    // When the stored record cannot be read, the new one is written anyway.
    if (appInfo.GetVersionInfo(&stored, B_APP_VERSION_KIND) == B_OK && SameRecord(stored, info))
        return B_OK;
    return appInfo.SetVersionInfo(&info, B_APP_VERSION_KIND);
}
