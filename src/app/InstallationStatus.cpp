/*
 * Finds an earlier installation of the product by trying destinations in order and reading the
 * records of the first matching deinstaller in an installation folder. Look fills the folder,
 * version, install time and journal state; CheckEntries then compares each recorded entry with the
 * disk, mapping paths through Here when the folder was moved. The problems found decide Intact and
 * Current, and Json turns the result into the status object.
 */
#include "InstallationStatus.h"

#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "Environment.h"
#include "HostTypes.h"
#include "InstallJournal.h"
#include "InstallSelection.h"
#include "Path.h"
#include "Sha256.h"
#include "TreeOps.h"

#include <algorithm>
#include <ctime>

namespace
{

constexpr const char* kDeinstallerSuffix = " Deinstaller";
// The first problems found are named; the count says how many there were.
constexpr size_t kProblemsNamed = 20;

std::string Join(const std::string& folder, const std::string& leaf)
{
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string UtcText(int64 seconds)
{
    time_t when = time_t(seconds);
    struct tm utc = {};
    // Returns empty when gmtime_r fails; a four-digit year fits the 32-byte buffer with room to
    // spare.
    if (gmtime_r(&when, &utc) == nullptr)
        return std::string();
    char buffer[32];
    strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

} // namespace

std::string InstallationStatus::FolderUnder(const BMessage& config, const std::string& destination)
{
    std::string name = config.GetString(config::kOptCreatedFolder);
    // Only a single plain name is accepted, so the folder is a direct child of destination:
    // "/boot/apps" with "Tools" gives "/boot/apps/Tools", while "", ".", ".." or "a/b" give empty.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::string();
    return BPath::Normalize(Join(destination, name));
}

InstallationStatus::InstallationStatus(const BMessage& config, const std::string& destination)
    : fConfig(config)
{
    // A given destination is the only one looked at, even when nothing is found there.
    if (!destination.empty()) {
        Look(destination);
        return;
    }
    std::vector<std::string> usual;
    entry_ref initial = InitialDestination(config);
    if (!initial.Path().empty())
        usual.push_back(initial.Path());
    std::string home;
    if (Environment::Get("HOME", &home) && !home.empty())
        usual.push_back(home);
    // The package's initial destination, then HOME, are tried; the first where Look finds the
    // product wins.
    for (const std::string& candidate : usual) {
        if (Look(candidate))
            return;
    }
}

bool InstallationStatus::Look(const std::string& destination)
{
    std::string folder = FolderUnder(fConfig, destination);
    if (folder.empty())
        return false;
    std::vector<std::string> names;
    // A folder that can't be listed counts as no installation here.
    if (TreeOps::List(folder, &names) != B_OK)
        return false;
    // Sorting makes the choice repeatable when several deinstallers match: the first by name wins.
    std::sort(names.begin(), names.end());
    // The deinstaller of this product (same name and company, any version) holding an
    // installation's records.
    for (const std::string& name : names) {
        if (!EndsWith(name, kDeinstallerSuffix))
            continue;
        std::string path = Join(folder, name);
        BMessage records(0);
        if (LoadConfiguration(&records, path.c_str()) != B_OK)
            continue;
        // Records of another product or company, or without a record tag, are skipped; the version
        // may differ.
        if (records.GetString(config::kAppName) != fConfig.GetString(config::kAppName) ||
            records.GetString(config::kCompany) != fConfig.GetString(config::kCompany) ||
            records.GetString(config::kRecordTag).empty())
            continue;
        fInstalled = true;
        fFolder = folder;
        fDeinstaller = path;
        fVersion = records.GetString(config::kVersion);
        fInstallTime = records.GetInt64(config::kRecordInstallTime);
        InstallJournal::State journal = InstallJournal::Read(folder);
        // No journal counts as finished; an existing journal must say it finished.
        fFinished = !journal.exists || journal.finished;
        // The moved-from folder is taken only when the journal belongs to these records, matched
        // by tag.
        if (journal.exists && journal.tag == records.GetString(config::kRecordTag)) {
            fInstallationId = journal.id;
            // The folder was moved since: what was recorded inside it is looked for where
            // it stands now, as its deinstaller does.
            fMovedFrom = records.GetString(config::kRecordInstallFolder);
            // Trailing slashes are trimmed but a lone "/" is kept, so "/boot/old/" compares equal
            // to "/boot/old"; a match with the current folder means it was not moved.
            while (fMovedFrom.size() > 1 && fMovedFrom.back() == '/')
                fMovedFrom.pop_back();
            if (fMovedFrom == fFolder)
                fMovedFrom.clear();
        }
        CheckEntries(records);
        return true;
    }
    return false;
}

void InstallationStatus::CheckEntries(const BMessage& records)
{
    // A run that never finished left its records incomplete.
    if (!fFinished)
        fProblems.push_back("unfinished installation in " + fFolder);
    // Only the first kProblemsNamed problems are listed while count keeps going: 25 problems give
    // 20 lines plus "5 more". The unfinished-installation line is outside this count.
    size_t count = 0;
    auto problem = [this, &count](const std::string& text) {
        if (count++ < kProblemsNamed)
            fProblems.push_back(text);
    };
    const char* recorded = nullptr;
    bool sized = records.HasInt64(config::kRecordInstalledSize);
    bool digested = records.HasString(config::kRecordInstalledDigest);
    // The strongest check the records allow is reported: digests when any digest is recorded, else
    // sizes and times, else presence only.
    fCheck = digested ? kDigests : sized ? kSizesAndTimes : kPresence;
    for (int32 index = 0; records.FindString(config::kRecordInstalled, index, &recorded) == B_OK;
         index++) {
        fEntries++;
        const std::string path = Here(recorded);
        struct stat info = {};
        // An entry that can't be stat'ed is reported missing and not checked further; a negative
        // recorded size skips the size-and-time test.
        if (TreeOps::Stat(path, &info) != B_OK) {
            problem("missing " + path);
            continue;
        }
        int64 size = -1;
        int64 modified = 0;
        // Size and time are the quick first test; an entry that passes it and has a
        // recorded digest is read, so a change that kept both is found too.
        if (sized && records.FindInt64(config::kRecordInstalledSize, index, &size) == B_OK &&
            records.FindInt64(config::kRecordInstalledTime, index, &modified) == B_OK &&
            size >= 0) {
            // Modification time in nanoseconds, compared exactly with the recorded value; a
            // directory reaching this test counts as changed.
            int64 now = int64(info.st_mtim.tv_sec) * 1000000000 + int64(info.st_mtim.tv_nsec);
            if (S_ISDIR(info.st_mode) || int64(info.st_size) != size || now != modified) {
                problem("changed " + path);
                continue;
            }
        }
        Sha256::Digest expected{};
        // An entry without a digest, or with one that isn't valid hex, passes once the earlier
        // tests have.
        if (!digested ||
            !Sha256::FromHex(records.GetString(config::kRecordInstalledDigest, index, ""),
                             &expected))
            continue;
        Sha256::Digest digest{};
        // A file that can't be read counts as changed, as does one whose digest differs.
        if (Sha256::OfFile(path, &digest) != B_OK || digest != expected)
            problem("changed " + path);
    }
    if (count > kProblemsNamed)
        fProblems.push_back(std::to_string(count - kProblemsNamed) + " more");
}

std::string InstallationStatus::Here(const std::string& recorded) const
{
    // Moved from "/a/Old" to "/a/New": "/a/Old/bin/x" maps to "/a/New/bin/x" and "/a/Old" to
    // "/a/New", while "/a/Older/x" is returned unchanged because the character after the prefix is
    // not a slash.
    if (fMovedFrom.empty() || recorded.compare(0, fMovedFrom.size(), fMovedFrom) != 0 ||
        (recorded.size() > fMovedFrom.size() && recorded[fMovedFrom.size()] != '/'))
        return recorded;
    return fFolder + recorded.substr(fMovedFrom.size());
}

bool InstallationStatus::Current() const
{
    return Intact() && fVersion == fConfig.GetString(config::kVersion);
}

LibJsonObject InstallationStatus::Json() const
{
    // Indexed by fCheck, so the order must match the Check enum.
    static const char* const kCheckNames[] = {"presence", "sizes-and-times", "digests"};
    LibJsonObject json;
    json.Add("schema_version", int32(1))
        .Add("product", fConfig.GetString(config::kAppName))
        .Add("version", fConfig.GetString(config::kVersion))
        .Add("installed", fInstalled);
    // When nothing is installed the other keys are still written, as nulls with an empty problems
    // list, so the object has the same keys either way.
    if (!fInstalled) {
        json.AddNull("installed_version")
            .AddNull("installation_folder")
            .AddNull("deinstaller")
            .AddNull("installation_id")
            .AddNull("install_time")
            .AddNull("intact")
            .AddNull("check")
            .AddNull("entries")
            .Add("problems", std::vector<std::string>());
        return json;
    }
    json.Add("installed_version", fVersion)
        .Add("installation_folder", fFolder)
        .Add("deinstaller", fDeinstaller);
    if (fInstallationId.empty())
        json.AddNull("installation_id");
    else
        json.Add("installation_id", fInstallationId);
    // A zero or negative install time counts as unknown and is written as null.
    if (fInstallTime > 0)
        json.Add("install_time", UtcText(fInstallTime));
    else
        json.AddNull("install_time");
    json.Add("intact", Intact())
        .Add("check", kCheckNames[fCheck])
        .Add("entries", int64(fEntries))
        .Add("problems", fProblems);
    return json;
}
