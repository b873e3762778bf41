// What the installation leaves for its removal: the deinstaller with its configuration,
// and the "InstallBy" tag on every removable entry.
#include "RunDeinstaller.h"

#include "BootScript.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "HostTypes.h"
#include "InstallJournal.h"
#include "LibAppResource.h"
#include "LibFile.h"
#include "LibNode.h"
#include "Path.h"
#include "RunOutput.h"
#include "RunPackageCheck.h"
#include "RunState.h"
#include "TreeOps.h"
#include "TypeConstants.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{

constexpr const char* kDeinstallerSuffix = " Deinstaller";

// The deinstaller's file name; a slash in the product's name or version cannot lead the
// file out of the installation folder.
std::string DeinstallerName(const BMessage& config)
{
    std::string name = config.GetString(config::kAppName) + " " +
                       config.GetString(config::kVersion) + kDeinstallerSuffix;
    for (char& character : name) {
        if (character == '/')
            character = '-';
    }
    return name;
}

// The deinstaller's own configuration: the product and the boot-script tags.
BMessage DeinstallerConfiguration(const BMessage& config)
{
    BMessage result(0);
    result.AddString(config::kAppName, config.GetString(config::kAppName));
    result.AddString(config::kVersion, config.GetString(config::kVersion));
    result.AddString(config::kReleaseDate, config.GetString(config::kReleaseDate));
    result.AddString(config::kCompany, config.GetString(config::kCompany));
    result.AddString(config::kSupportEmail, config.GetString(config::kSupportEmail));
    BMessage image;
    if (config.FindMessage(config::kAboutImage, &image) == B_OK)
        result.AddMessage(config::kAboutImage, &image);
    bool bootScript = config.GetBool(config::kEditBootscript);
    result.AddBool(config::kEditBootscript, bootScript);
    if (bootScript)
        result.AddString(config::kEditBootscriptTag, config.GetString(config::kEditBootscriptTag));
    bool setupEnv = config.GetBool(config::kEditSetupEnv);
    result.AddBool(config::kEditSetupEnv, setupEnv);
    if (setupEnv)
        result.AddString(config::kEditSetupEnvTag, config.GetString(config::kEditSetupEnvTag));
    return result;
}

// Stores message as the configuration resource of the file at path, written over the
// deinstaller itself: the disk check counts the deinstaller once, so no second copy of it
// is made (the journal undoes a run killed meanwhile, deinstaller and all). The flattened
// records go straight into the file, never through a spool, so that they reach the disk
// once.
bool StoreConfiguration(const char* path, const BMessage& message)
{
    std::vector<uint8> bytes;
    if (message.Flatten(&bytes) != B_OK)
        return false;
    LibAppResource resources(path, B_READ_WRITE);
    if (!resources.IsAttached())
        return false;
    const BResourceProducer producer = [&bytes](BResourceSink& sink) {
        return sink.Write(bytes.data(), bytes.size());
    };
    if (resources.AddStreamedResource(config::kConfigResourceType, config::kConfigResourceId,
                                      config::kConfigResourceName, producer) != B_OK)
        return false;
    return resources.SyncInPlace() == B_OK;
}

} // namespace

std::string RunDeinstaller::TagOf(const BMessage& config)
{
    std::string tag;
    for (const char* key : {config::kAppName, config::kVersion, config::kReleaseDate,
                            config::kCompany, config::kSupportEmail}) {
        tag += config.GetString(key);
        tag += ';';
    }
    return tag;
}

void RunDeinstaller::AddTag(const char* path, const char* tag)
{
    if (path == nullptr || tag == nullptr)
        return;
    // One walk with open folder handles writes the tag (and the run's installation id)
    // on every entry and records each one for the deinstaller.
    std::vector<std::pair<std::string, std::string>> attributes{{config::kDeinstallAttribute, tag}};
    if (!fState.installationId.empty())
        attributes.emplace_back(InstallJournal::kInstallationAttribute, fState.installationId);
    TreeOps::Tag(path, attributes, [this](const std::string& tagged) {
        fTagged.push_back(tagged);
        fTaggedDigests.push_back(ItemFileDigest(tagged));
    });
}

void RunDeinstaller::AddTagged(const std::string& placed, std::vector<std::string>* made)
{
    for (std::string& below : *made) {
        fTagged.push_back(placed + below);
        std::string().swap(below);
        fTaggedDigests.push_back(ItemFileDigest(fTagged.back()));
    }
    made->clear();
}

void RunDeinstaller::Create()
{
    fOutput.UpdateStatus("Creating deinstaller...");
    Make(fState.installFolder.c_str());
}

void RunDeinstaller::Make(const char* installFolder, const char* installerPath)
{
    fDeinstallerPath.clear();
    fWithoutDeinstaller = false;
    fTagged.clear();
    fTaggedDigests.clear();
    fSaved.clear();
    if (installFolder == nullptr || *installFolder == '\0')
        return;
    const std::string name = DeinstallerName(fConfig);
    const std::string target = BPath::Normalize(RunState::Join(installFolder, name));

    bool extracted;
    {
        std::unique_ptr<LibAppResource> installer =
            installerPath != nullptr ? std::make_unique<LibAppResource>(installerPath, B_READ_ONLY)
                                     : std::make_unique<LibAppResource>(B_READ_ONLY);
        // A package built without a deinstaller (the builder records the size of one it
        // carries) installs without one; that is no failure. One that lost it is damaged.
        if (installer->IsAttached() && !fConfig.HasInt32(config::kDeinstallerSize) &&
            !installer->HasResource(config::kArchiveResourceType, config::kDeinstallerResourceId)) {
            fWithoutDeinstaller = true;
            return;
        }
        // The running installer's own deinstaller is checked against its digest; one
        // taken from another installer (a repair) is that installer's business.
        if (installerPath == nullptr)
            installer->SetVerifiedWhile([this] { return fPackage.Unchanged(); });
        extracted = installer->ExtractEntry(
            config::kDeinstallerResourceId, target.c_str(), true, nullptr,
            installerPath != nullptr ? nullptr
                                     : fPackage.ExpectedDigest(config::kDeinstallerResourceId));
        if (installerPath == nullptr && installer->WasDamaged())
            fPackage.NoteDamaged("the deinstaller is damaged");
    }
    // Without a working deinstaller the installation cannot be removed: that is a failure
    // the completion names, and a half-made deinstaller is not left behind.
    if (!extracted || !StoreConfiguration(target.c_str(), DeinstallerConfiguration(fConfig))) {
        fprintf(stderr, "InstallConfig::MakeDeinstaller: could not place and configure %s\n",
                target.c_str());
        LibUnlink(target.c_str());
        fState.NoteFailure(name);
        return;
    }
    fDeinstallerPath = target;
}

void RunDeinstaller::Finish()
{
    if (fDeinstallerPath.empty())
        return;
    BMessage message = DeinstallerConfiguration(fConfig);
    AddInstalledRecords(&message);
    std::vector<std::string>().swap(fTagged);
    std::vector<TaggedDigest>().swap(fTaggedDigests);
    for (const auto& [saved, original] : fSaved) {
        message.AddString(config::kRecordSaved, saved);
        message.AddString(config::kRecordSavedFrom, original);
    }
    // The deinstaller lies in the installation folder (its path is in normal form).
    size_t slash = fDeinstallerPath.find_last_of('/');
    const std::string folder = slash == 0 ? "/" : fDeinstallerPath.substr(0, slash);
    const std::string leaf = fDeinstallerPath.substr(slash + 1);
    message.AddString(config::kRecordInstallFolder, folder);
    message.AddString(config::kRecordTag, TagOf(fConfig));
    message.AddInt64(config::kRecordInstallTime, int64(time(nullptr)));
    for (const std::string& folder : fState.created)
        message.AddString(config::kRecordCreated, folder.c_str());
    for (const std::string& kept : fNotRemovable)
        message.AddString(config::kRecordNotRemovable, kept.c_str());
    if (IsSystemInstallation(folder))
        message.AddBool(config::kRecordSystemScripts, true);
    if (!StoreConfiguration(fDeinstallerPath.c_str(), message)) {
        fprintf(stderr, "InstallConfig::FinishDeinstaller: could not configure %s\n",
                fDeinstallerPath.c_str());
        fState.NoteFailure(leaf + " (its records of what was installed)");
    }
}

void RunDeinstaller::AddInstalledRecords(BMessage* message)
{
    // Each path once, in the order first tagged. With many files the list is the run's
    // largest holding: duplicates are found through a sorted list of indices rather than a
    // set of copies, and the list is let go before the records are written.
    std::vector<uint32> order(fTagged.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32 a, uint32 b) { return fTagged[a] < fTagged[b]; });
    std::vector<bool> first(fTagged.size(), false);
    // Where a path was placed more than once, the last placing is what stands there.
    std::vector<uint32> last(fTagged.size());
    for (size_t i = 0; i < order.size(); i++)
        first[order[i]] = i == 0 || fTagged[order[i]] != fTagged[order[i - 1]];
    for (size_t i = order.size(); i-- > 0;) {
        const bool lastOfRun = i + 1 == order.size() || first[order[i + 1]];
        last[order[i]] = lastOfRun ? order[i] : last[order[i + 1]];
    }
    std::vector<uint32>().swap(order);
    for (size_t i = 0; i < fTagged.size(); i++) {
        if (!first[i])
            continue;
        message->AddString(config::kRecordInstalled, fTagged[i]);
        // The files as placed, so that the deinstaller can tell which were changed since:
        // as hashed while unpacked, else read back (desktop entries, icons); the
        // deinstaller itself is still to be configured.
        const TaggedDigest& known = fTaggedDigests[last[i]];
        Sha256::Digest digest = known.digest;
        const bool hashed = fTagged[i] != fDeinstallerPath &&
                            (known.known || Sha256::OfFile(fTagged[i], &digest) == B_OK);
        message->AddString(config::kRecordInstalledDigest,
                           hashed ? Sha256::Hex(digest).c_str() : "");
        // Size and time as the run left the entry, so that a later check finds changes.
        struct stat info = {};
        bool present = TreeOps::Stat(fTagged[i], &info) == B_OK;
        bool folder = present && S_ISDIR(info.st_mode);
        message->AddInt64(config::kRecordInstalledSize,
                          !present || folder ? -1 : int64(info.st_size));
        message->AddInt64(config::kRecordInstalledTime,
                          !present || folder ? 0
                                             : int64(info.st_mtim.tv_sec) * 1000000000 +
                                                   int64(info.st_mtim.tv_nsec));
    }
}

RunDeinstaller::TaggedDigest RunDeinstaller::ItemFileDigest(const std::string& path) const
{
    TaggedDigest found;
    const size_t root = fItemRoot.size();
    if (root == 0 || path.compare(0, root, fItemRoot) != 0 ||
        (path.size() > root && path[root] != '/'))
        return found;
    const std::string below = path.substr(root);
    auto at = std::lower_bound(fItemFileDigests.begin(), fItemFileDigests.end(), below,
                               [](const std::pair<std::string, Sha256::Digest>& entry,
                                  const std::string& key) { return entry.first < key; });
    if (at != fItemFileDigests.end() && at->first == below) {
        found.digest = at->second;
        found.known = true;
    }
    return found;
}

void RunDeinstaller::NoteSaved(const std::string& saved, const std::string& original)
{
    fSaved.emplace_back(saved, original);
}

void RunDeinstaller::SetItemDigests(const std::string& root,
                                    std::vector<std::pair<std::string, Sha256::Digest>> digests)
{
    fItemRoot = root;
    fItemFileDigests = std::move(digests);
}

void RunDeinstaller::Reset()
{
    fTagged.clear();
    fTaggedDigests.clear();
    fSaved.clear();
    fNotRemovable.clear();
    fDeinstallerPath.clear();
    fWithoutDeinstaller = false;
}
