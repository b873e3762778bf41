// The installation log: its header (banner, product, system, requirements and the start
// of the installation), and the run's steps that open it in the installation folder and
// close it at the end.
#include "InstallConfig.h"

#include "Configuration.h"
#include "InstallRun.h"
#include "LibDate.h"
#include "LibFile.h"
#include "LibFileInfo.h"
#include "LibLocaleDate.h"
#include "LibLocaleTime.h"
#include "LibString.h"
#include "LibSysInfo.h"
#include "LibTime.h"
#include "Volume.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <string>

namespace
{

constexpr const char* kMakerWebAddress = "https://velquor.org";
constexpr const char* kMakerSupportAddress = "support@velquor.org";
// The log's name in the installation folder.
constexpr const char* kLogName = "Log";

const char* YesNo(bool value)
{
    return value ? "Yes" : "No";
}

const char* RequiredWord(bool required)
{
    return required ? "required" : "suggested";
}

// Converts a byte count to text through LibConvertBytes and returns an empty string when that
// gives no text, so every caller can hand the result to a %s format.
std::string BytesText(long bytes)
{
    LibString text;
    LibConvertBytes(bytes, text, 1);
    return text.String() != nullptr ? text.String() : "";
}

// A byte amount of the configuration as a whole count: the fraction dropped, a value that
// is not a number or below zero counting as nothing, and a huge one held at the largest.
long WholeBytes(double amount)
{
    // NaN compares false with everything, so it is tested on its own. The clamps are needed
    // because converting a double outside long's range is undefined in C++. For example, -3.0
    // gives 0, 1e30 gives LONG_MAX, and 2048.9 gives 2048.
    if (std::isnan(amount) || amount <= 0)
        return 0;
    if (amount >= double(LONG_MAX))
        return LONG_MAX;
    return long(amount);
}

} // namespace

std::string InstallConfig::LogDateTime()
{
    // One reading of the clock, so that date and time cannot straddle midnight.
    time_t now = time(nullptr);
    // localtime_r fills the caller's own struct. Its month counts from 0 and its year from 1900,
    // hence the +1 and +1900 below.
    struct tm local = {};
    localtime_r(&now, &local);
    LibDate date(unsigned(local.tm_mday), unsigned(local.tm_mon + 1),
                 unsigned(local.tm_year + 1900));
    LibTime clock(local.tm_hour, local.tm_min, local.tm_sec);
    LibLocaleDate dateFormat;
    LibLocaleTime timeFormat;
    // Seconds are shown, so the start and end stamps of a short run still differ.
    timeFormat.SetShowSeconds(true);
    std::string text = dateFormat.Format(date).String();
    text += ' ';
    text += timeFormat.Format(clock).String();
    return text;
}

// Writes the banner, application, system, requirements and installation sections in that fixed
// order. StartLog calls it right after opening the log file.
void InstallConfig::LogHeader(const BVolume& volume, const char* installFolder,
                              const char* savedFiles)
{
    LibString version = LibGetAppVersion(nullptr);
    Log("VELQUOR\n");
    Log("\tVersion %s\n", version.String() != nullptr ? version.String() : "");
    Log("\t%s\n", kMakerWebAddress);
    Log("\t%s\n", kMakerSupportAddress);

    Log("\nAPPLICATION\n");
    Log("\tApplication : %s\n", GetString(config::kAppName).c_str());
    Log("\tVersion : %s\n", GetString(config::kVersion).c_str());
    Log("\tRelease Date : %s\n", GetString(config::kReleaseDate).c_str());
    Log("\tCompany : %s\n", GetString(config::kCompany).c_str());
    Log("\tSupport Email : %s\n", GetString(config::kSupportEmail).c_str());

    Log("\nABOUT THIS SYSTEM\n");
    LibString description;
    LibSysInfo().Description(description);
    Log("\t%s\n", description.String() != nullptr ? description.String() : "");
    // A volume that failed to initialise reports 0 free bytes, and a negative count is logged as 0
    // as well.
    off_t freeBytes = volume.InitCheck() == B_OK ? volume.FreeBytes() : 0;
    Log("\tFree Disk Space : %s\n", BytesText(freeBytes > 0 ? long(freeBytes) : 0).c_str());

    Log("\nINSTALLER REQUIREMENTS\n");
    bool diskNeeded = GetBool(config::kReqDiskSpaceNeeded);
    Log("\tDisk Space Needed: %s\n", YesNo(diskNeeded));
    if (diskNeeded) {
        BMessage amount;
        double value = 0;
        // If the amount message is missing, the value stays 0 and the line reports zero bytes.
        if (FindMessage(config::kReqDiskSpaceAmount, &amount) == B_OK)
            value = amount.GetDouble(config::kAmountValue);
        Log("\t\tDisk spaced %s: %s\n", RequiredWord(GetBool(config::kReqDiskSpaceRequired)),
            BytesText(WholeBytes(value)).c_str());
    }
    bool ramNeeded = GetBool(config::kReqRamNeeded);
    Log("\tPhysical RAM Needed: %s\n", YesNo(ramNeeded));
    if (ramNeeded) {
        Log("\t\tRAM %s: %d MB\n", RequiredWord(GetBool(config::kReqRamRequired)),
            int(GetInt32(config::kReqRamAmount)));
    }
    Log("\tBoot Volume Only: %s\n", YesNo(GetBool(config::kReqBootVolOnly)));
    Log("\tRemovable Volume Allowed: %s\n", YesNo(GetBool(config::kReqRemovableVolOk)));
    Log("\tShared Volume Allowed: %s\n", YesNo(GetBool(config::kReqSharedVolOk)));
    Log("\tShared Libraries:\n");
    Log("\tDependent Applications:\n");

    std::string volumeName = volume.InitCheck() == B_OK ? volume.Name() : std::string();
    Log("\nINSTALLATION\n\tOn volume %s.\n\tIn folder %s.\n", volumeName.c_str(),
        installFolder != nullptr ? installFolder : "");
    // The saved-files line appears only when replaced files are set aside rather than removed.
    if (GetBool(config::kOptSaveReplaced))
        Log("\tReplaced files moved to %s\n", savedFiles != nullptr ? savedFiles : "");
    Log("\n");
    Log("\tInstallation Started: %s\n", LogDateTime().c_str());
}

// The log lives in the installation folder. The notes that were gathered before it could be
// opened, such as those from settling an earlier installation, follow the header.
void InstallConfig::StartLog(const InstallRun& run)
{
    OpenLog(InstallRun::Join(run.installFolder, kLogName).c_str());
    LogHeader(run.volume, run.installFolder.c_str(), run.savedFiles.c_str());
    if (fLicenseAccepted)
        Log("\tLicense accepted with --accept-license.\n");
    for (const std::string& note : fRunNotes)
        Log("\t%s\n", note.c_str());
}

bool InstallConfig::EndLog(const InstallRun& run)
{
    // Read before the closing line and CloseLog, so the result and the MIME type depend on whether
    // the log was open during the run.
    bool logged = IsLogOpen();
    Log("\tInstallation Complete: %s\n", LogDateTime().c_str());
    CloseLog();
    if (logged)
        LibSetMimeType(InstallRun::Join(run.installFolder, kLogName).c_str(), "text/plain");
    return logged;
}
