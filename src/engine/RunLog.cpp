// The installation log: its header (banner, product, system, requirements and the start
// of the installation), and the run's steps that open it in the installation folder and
// close it at the end.
#include "RunLog.h"

#include "Configuration.h"
#include "LibDate.h"
#include "LibFile.h"
#include "LibFileInfo.h"
#include "LibLocaleDate.h"
#include "LibLocaleTime.h"
#include "LibString.h"
#include "LibSysInfo.h"
#include "LibTime.h"
#include "RunOutput.h"
#include "RunState.h"
#include "Volume.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <string>

namespace
{

// The maker's contact lines, printed under the version in the banner at the head of every log.
constexpr const char* kMakerWebAddress = "https://velquor.org";
constexpr const char* kMakerSupportAddress = "support@velquor.org";
// The log's name in the installation folder.
constexpr const char* kLogName = "Log";

const char* YesNo(bool value)
{
    return value ? "Yes" : "No";
}

// A requirement's strength as the log words it: a hard requirement reads "required", any other
// "suggested".
const char* RequiredWord(bool required)
{
    return required ? "required" : "suggested";
}

// The byte amount in the text LibConvertBytes gives; an empty string stands in when no text came
// back, so the %s of a log line never receives null.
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
    // NaN fails every comparison, so it is tested first; otherwise it would slip past both checks
    // into the cast.
    if (std::isnan(amount) || amount <= 0)
        return 0;
    // Converting a double beyond long's range is undefined, so 1e30 is held at LONG_MAX, while
    // 1536.9 drops its fraction to 1536.
    if (amount >= double(LONG_MAX))
        return LONG_MAX;
    return long(amount);
}

} // namespace

std::string RunLog::DateTime()
{
    // One reading of the clock, so that date and time cannot straddle midnight.
    time_t now = time(nullptr);
    // localtime_r fills this caller-owned struct instead of a shared static one, so the worker
    // thread reads no buffer that another thread could overwrite.
    struct tm local = {};
    localtime_r(&now, &local);
    // struct tm counts months from 0 and years from 1900, so a tm_mon of 0 becomes month 1 here.
    LibDate date(unsigned(local.tm_mday), unsigned(local.tm_mon + 1),
                 unsigned(local.tm_year + 1900));
    LibTime clock(local.tm_hour, local.tm_min, local.tm_sec);
    LibLocaleDate dateFormat;
    LibLocaleTime timeFormat;
    timeFormat.SetShowSeconds(true);
    std::string text = dateFormat.Format(date).String();
    text += ' ';
    text += timeFormat.Format(clock).String();
    return text;
}

void RunLog::Header(const BVolume& volume, const char* installFolder, const char* savedFiles)
{
    LibString version = LibGetAppVersion(nullptr);
    fOutput.Log("VELQUOR\n");
    fOutput.Log("\tVersion %s\n", version.String() != nullptr ? version.String() : "");
    fOutput.Log("\t%s\n", kMakerWebAddress);
    fOutput.Log("\t%s\n", kMakerSupportAddress);

    fOutput.Log("\nAPPLICATION\n");
    fOutput.Log("\tApplication : %s\n", fConfig.GetString(config::kAppName).c_str());
    fOutput.Log("\tVersion : %s\n", fConfig.GetString(config::kVersion).c_str());
    fOutput.Log("\tRelease Date : %s\n", fConfig.GetString(config::kReleaseDate).c_str());
    fOutput.Log("\tCompany : %s\n", fConfig.GetString(config::kCompany).c_str());
    fOutput.Log("\tSupport Email : %s\n", fConfig.GetString(config::kSupportEmail).c_str());

    fOutput.Log("\nABOUT THIS SYSTEM\n");
    LibString description;
    LibSysInfo().Description(description);
    fOutput.Log("\t%s\n", description.String() != nullptr ? description.String() : "");
    // A volume that did not initialize reports no free space instead of failing the header; zero
    // and negative counts both log as 0.
    off_t freeBytes = volume.InitCheck() == B_OK ? volume.FreeBytes() : 0;
    fOutput.Log("\tFree Disk Space : %s\n", BytesText(freeBytes > 0 ? long(freeBytes) : 0).c_str());

    RequirementsSection();

    // The name is read only from a volume that initialized; otherwise the line shows an empty
    // name.
    std::string volumeName = volume.InitCheck() == B_OK ? volume.Name() : std::string();
    fOutput.Log("\nINSTALLATION\n\tOn volume %s.\n\tIn folder %s.\n", volumeName.c_str(),
                installFolder != nullptr ? installFolder : "");
    // The saved-files folder is mentioned only when the configuration asks for replaced files to
    // be saved.
    if (fConfig.GetBool(config::kOptSaveReplaced))
        fOutput.Log("\tReplaced files moved to %s\n", savedFiles != nullptr ? savedFiles : "");
    fOutput.Log("\n");
    fOutput.Log("\tInstallation Started: %s\n", DateTime().c_str());
}

void RunLog::Start()
{
    const RunState& run = fState;
    // Start needs installFolder already set; End later sets the mime type on the same joined path,
    // so both must name the log alike.
    fOutput.OpenLog(RunState::Join(run.installFolder, kLogName).c_str());
    Header(run.volume, run.installFolder.c_str(), run.savedFiles.c_str());
    if (fOptions.licenseAccepted)
        fOutput.Log("\tLicense accepted with --accept-license.\n");
    // Notes gathered before the log existed follow the header, one indented line each.
    for (const std::string& note : run.notes)
        fOutput.Log("\t%s\n", note.c_str());
}

bool RunLog::End()
{
    const RunState& run = fState;
    // Read before CloseLog runs, so the result tells whether a log was open; only then is its mime
    // type set.
    bool logged = fOutput.IsLogOpen();
    fOutput.Log("\tInstallation Complete: %s\n", DateTime().c_str());
    fOutput.CloseLog();
    if (logged)
        LibSetMimeType(RunState::Join(run.installFolder, kLogName).c_str(), "text/plain");
    return logged;
}

void RunLog::RequirementsSection()
{
    fOutput.Log("\nINSTALLER REQUIREMENTS\n");
    // The amount is a nested message holding a double; when that message is missing the value
    // stays 0, which WholeBytes logs as nothing.
    bool diskNeeded = fConfig.GetBool(config::kReqDiskSpaceNeeded);
    fOutput.Log("\tDisk Space Needed: %s\n", YesNo(diskNeeded));
    if (diskNeeded) {
        BMessage amount;
        double value = 0;
        if (fConfig.FindMessage(config::kReqDiskSpaceAmount, &amount) == B_OK)
            value = amount.GetDouble(config::kAmountValue);
        fOutput.Log("\t\tDisk spaced %s: %s\n",
                    RequiredWord(fConfig.GetBool(config::kReqDiskSpaceRequired)),
                    BytesText(WholeBytes(value)).c_str());
    }
    bool ramNeeded = fConfig.GetBool(config::kReqRamNeeded);
    fOutput.Log("\tPhysical RAM Needed: %s\n", YesNo(ramNeeded));
    if (ramNeeded) {
        // The configured RAM amount is logged as a whole number of megabytes.
        fOutput.Log("\t\tRAM %s: %d MB\n", RequiredWord(fConfig.GetBool(config::kReqRamRequired)),
                    int(fConfig.GetInt32(config::kReqRamAmount)));
    }
    fOutput.Log("\tBoot Volume Only: %s\n", YesNo(fConfig.GetBool(config::kReqBootVolOnly)));
    fOutput.Log("\tRemovable Volume Allowed: %s\n",
                YesNo(fConfig.GetBool(config::kReqRemovableVolOk)));
    fOutput.Log("\tShared Volume Allowed: %s\n", YesNo(fConfig.GetBool(config::kReqSharedVolOk)));
    // Headings only: nothing is written under either of them.
    fOutput.Log("\tShared Libraries:\n");
    fOutput.Log("\tDependent Applications:\n");
}
