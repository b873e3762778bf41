// The system requirements check: free space, memory, shared libraries and applications.
#include "RunRequirements.h"

#include "BootScript.h"
#include "InstallSelection.h"
#include "RunState.h"

#include "Alert.h"
#include "Configuration.h"
#include "HostTypes.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "LibArchive.h"
#include "LibFileInfo.h"
#include "LibString.h"
#include "LibSysInfo.h"
#include "Path.h"
#include "Roster.h"
#include "TreeOps.h"
#include "Volume.h"
#include "ZipDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr const char* kRequiresWord = "requires";
constexpr const char* kSuggestsWord = "suggests";
constexpr const char* kDiskSpaceText =
    "Installation %s %s of disk space, and the destination volume '%s' only has %s free.";
constexpr const char* kMemoryText =
    "Installation %s %d MB of physical RAM, and only %d MB is available. %s";
constexpr const char* kMemoryRequiredEnd = "Installation can not continue.";
constexpr const char* kMemorySuggestedEnd = "You may run the application at your own risk.";
constexpr const char* kLibraryVariable = "LIBRARY_PATH";
// The run's own files beside the items: the journal's and the log's first lines, the
// deinstaller's fixed configuration, the Saved Files folder.
constexpr int64 kRunBytes = 16 * 1024;
// Framing of a record beside its path (in the journal, the log, the records).
constexpr int64 kRecordFraming = 64;

const char* RequirementWord(bool required)
{
    return required ? kRequiresWord : kSuggestsWord;
}

// Free bytes of the volume; a volume that cannot be asked counts as having none, so
// nothing is claimed to fit that was not measured. The destination folder itself is
// measured first: a root that is no mount point (a container's) has no volume to ask.
int64 FreeBytesOf(const BVolume& volume, const std::string& destination)
{
    off_t free = destination.empty() ? off_t(B_NO_INIT) : BVolume::FreeBytesAt(destination);
    if (free < 0)
        free = volume.FreeBytes();
    return free > 0 ? int64(free) : 0;
}

std::string BytesText(int64 bytes)
{
    LibString text;
    long count = long(bytes);
    LibConvertBytes(count, text, 1);
    return text.String();
}

// The package amount in whole bytes: the fraction dropped, kept within 64 bits (a value
// that is not a number counts as nothing).
int64 WholeBytes(double amount)
{
    if (std::isnan(amount) || amount <= 0)
        return 0;
    if (amount >= double(std::numeric_limits<int64>::max()))
        return std::numeric_limits<int64>::max();
    return int64(std::trunc(amount));
}

// The signature inside the first "(" ... ")" of an application entry; empty without "(",
// the rest of the entry when no ")" follows.
std::string SignatureOf(const char* entry)
{
    const char* open = std::strchr(entry, '(');
    if (open == nullptr)
        return std::string();
    const char* close = std::strchr(open + 1, ')');
    if (close == nullptr)
        return std::string(open + 1);
    return std::string(open + 1, close);
}

// Asks whether to go on without something that is missing; true for "Continue".
bool ContinueWithout(const std::string& text, bool required)
{
    BAlert alert("", text.c_str(), "Abort", required ? nullptr : "Continue", nullptr,
                 B_WIDTH_AS_USUAL, B_INFO_ALERT);
    // An alert nobody could answer is taken as "Abort".
    int32 answer = alert.Go();
    return !required && answer == 1;
}

} // namespace

int64 RunRequirements::RequiredBytes() const
{
    std::vector<bool> selected;
    BMessage instructions;
    BMessage item;
    fConfig.FindMessage(config::kInstallInstructions, &instructions);
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++)
        selected.push_back(item.GetBool(config::kInstallToSystem));
    return RequiredBytes(selected);
}

int64 RunRequirements::ItemBytes(int32 index) const
{
    std::vector<bool> only(size_t(index) + 1, false);
    only[size_t(index)] = true;
    return RequiredBytes(only) - RequiredBytes(std::vector<bool>(only.size(), false));
}

const RunRequirements::ArchiveFacts& RunRequirements::FactsOf(int32 index) const
{
    auto facts = fArchiveFacts.find(index);
    if (facts != fArchiveFacts.end())
        return facts->second;
    LibAppResource resources{uint32(B_READ_ONLY)};
    ArchiveFacts read;
    ZipDirectory directory;
    if (resources.ReadArchiveDirectory(config::kItemResourceBase + index, &directory)) {
        read.known = true;
        read.declared = directory.DeclaredBytes();
        read.allocated = directory.AllocatedBytes();
        read.entries = directory.EntryCount();
        read.nameBytes = directory.NameBytes();
    }
    return fArchiveFacts.emplace(index, read).first->second;
}

int64 RunRequirements::RequiredBytes(const std::vector<bool>& selected) const
{
    // Journal records and log lines per item, each with a path or two.
    constexpr int64 kItemLines = 8;
    // A path the records name is at least this long in the estimate.
    constexpr int64 kPathAllowance = 256;

    BMessage instructions;
    fConfig.FindMessage(config::kInstallInstructions, &instructions);
    // The folder every entry's record starts with: the destination and the installation
    // folder in it.
    const int64 prefix = std::max<int64>(
        kPathAllowance,
        int64(fDestinationPath.size() + fConfig.GetString(config::kOptCreatedFolder).size()) + 2);
    // Each item counted at the size of the first item of its name, or at what its archive
    // declares when that is more. Sums are kept in 64 bits so that nothing wraps around.
    int64 total = kRunBytes;
    std::unordered_map<std::string, int64> firstSizes;
    std::vector<std::pair<int32, std::string>> chosen;
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        std::string fileName;
        if (item.FindString(config::kFileName, &fileName) != B_OK)
            continue;
        std::string leaf = config::LeafOf(fileName.c_str());
        firstSizes.emplace(leaf, config::ItemSize(item));
        if (size_t(index) < selected.size() && selected[size_t(index)])
            chosen.emplace_back(index, std::move(leaf));
    }
    for (const auto& [index, leaf] : chosen) {
        const ArchiveFacts& archive = FactsOf(index);
        int64 allocated =
            int64(std::min<uint64>(std::max(archive.declared, archive.allocated), INT64_MAX / 4));
        total += std::max(firstSizes[leaf], allocated);
        // A record of every entry placed, and the item's own lines.
        int64 entries = int64(std::min<uint64>(std::max<uint64>(archive.entries, 1), INT32_MAX));
        total += entries * (prefix + kRecordFraming) +
                 int64(std::min<uint64>(archive.nameBytes, INT64_MAX / 4));
        total += kItemLines * (prefix + int64(leaf.size()) + kRecordFraming);
    }
    return total + RunExtraBytes();
}

int64 RunRequirements::RunExtraBytes() const
{
    int64 total = 0;
    // The deinstaller once: its configuration is written over it, not beside it.
    int32 deinstaller = 0;
    if (fConfig.FindInt32(config::kDeinstallerSize, &deinstaller) == B_OK && deinstaller > 0)
        total += deinstaller;
    BMessage image;
    if (fConfig.FindMessage(config::kAboutImage, &image) == B_OK)
        total += int64(std::max<ssize_t>(image.FlattenedSize(), 0));
    // The journal keeps a copy of every boot script edited.
    for (const char* script : {"UserBootscript", "UserSetupEnvironment"}) {
        struct stat facts;
        std::string path = BootScriptPath(script);
        if (!path.empty() && TreeOps::Stat(path, &facts) == B_OK && S_ISREG(facts.st_mode))
            total += int64(facts.st_size) + kRecordFraming;
    }
    return total;
}

int32 RunRequirements::Check() const
{
    LibSysInfo systemInfo;
    int32 result = CheckDiskSpace();
    if (result != kRequirementsMet)
        return result;
    result = CheckMemory(systemInfo);
    if (result != kRequirementsMet)
        return result;
    int32 libraries = CheckLibraries();
    if (libraries == kRequirementsAbort)
        return libraries;
    int32 applications = CheckApplications();
    if (applications == kRequirementsAbort)
        return applications;
    return libraries == kRequirementsWarned ? libraries : applications;
}

int32 RunRequirements::CheckDiskSpace() const
{
    BVolume volume = FolderVolume(fDestinationPath);
    std::string volumeName = volume.Name();
    std::string freeText = BytesText(FreeBytesOf(volume, fDestinationPath));

    // Everything the run writes, as the window shows it.
    int64 selected = RequiredBytes();
    if (selected > FreeBytesOf(volume, fDestinationPath)) {
        LibError(kDiskSpaceText, kRequiresWord, BytesText(selected).c_str(), volumeName.c_str(),
                 freeText.c_str());
        return kRequirementsNoSpace;
    }

    if (fConfig.GetBool(config::kReqDiskSpaceNeeded)) {
        bool required = fConfig.GetBool(config::kReqDiskSpaceRequired);
        BMessage amountMessage;
        double amount = 0;
        if (fConfig.FindMessage(config::kReqDiskSpaceAmount, &amountMessage) == B_OK)
            amountMessage.FindDouble(config::kAmountValue, &amount);
        int64 bytes = WholeBytes(amount);
        if (bytes > FreeBytesOf(volume, fDestinationPath)) {
            LibError(kDiskSpaceText, RequirementWord(required), BytesText(bytes).c_str(),
                     volumeName.c_str(), freeText.c_str());
            return required ? kRequirementsNoSpace : kRequirementsWarned;
        }
    }
    return kRequirementsMet;
}

int32 RunRequirements::CheckMemory(const LibSysInfo& systemInfo) const
{
    if (fConfig.GetBool(config::kReqRamNeeded)) {
        bool required = fConfig.GetBool(config::kReqRamRequired);
        int32 wanted = fConfig.GetInt32(config::kReqRamAmount);
        int32 available = systemInfo.Memory();
        if (wanted > available) {
            LibError(kMemoryText, RequirementWord(required), int(wanted), int(available),
                     required ? kMemoryRequiredEnd : kMemorySuggestedEnd);
            return required ? kRequirementsAbort : kRequirementsWarned;
        }
    }
    return kRequirementsMet;
}

int32 RunRequirements::CheckLibraries() const
{
    int32 result = kRequirementsMet;
    BMessage libraries;
    if (fConfig.FindMessage(config::kReqSharedLibrary, &libraries) == B_OK) {
        bool required = libraries.GetBool(config::kSharedLibraryRequired);
        const char* name = nullptr;
        for (int32 index = 0;
             libraries.FindString(config::kSharedLibraryName, index, &name) == B_OK; index++) {
            BPath found;
            if (LibFindEnvFile(kLibraryVariable, name, found))
                continue;
            std::string text = std::string("The shared library '") + name +
                               "' could not be found. The installation " +
                               RequirementWord(required) +
                               " that this library be present for the installed software to "
                               "work properly.";
            if (!ContinueWithout(text, required))
                return kRequirementsAbort;
            result = kRequirementsWarned;
        }
    }
    return result;
}

int32 RunRequirements::CheckApplications() const
{
    int32 result = kRequirementsMet;
    BMessage applications;
    if (fConfig.FindMessage(config::kReqApps, &applications) == B_OK) {
        bool required = applications.GetBool(config::kAppRequired);
        const char* name = nullptr;
        for (int32 index = 0; applications.FindString(config::kAppEntryName, index, &name) == B_OK;
             index++) {
            entry_ref app;
            if (be_roster->FindApp(SignatureOf(name).c_str(), &app) == B_OK)
                continue;
            std::string text = std::string("The application '") + name +
                               "' could not be found. The installation " +
                               RequirementWord(required) +
                               " that this application be present for the installed software "
                               "to work properly.";
            if (!ContinueWithout(text, required))
                return kRequirementsAbort;
            result = kRequirementsWarned;
        }
    }
    return result;
}
