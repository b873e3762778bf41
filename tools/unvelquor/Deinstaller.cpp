#include "Deinstaller.h"

#include "AttributeStore.h"
#include "BootScript.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "FolderCleanup.h"
#include "HostTypes.h"
#include "InstallJournal.h"
#include "Path.h"
#include "PlanWalk.h"
#include "ProcessFacts.h"
#include "SectionRemoval.h"
#include "Sha256.h"
#include "TreeOps.h"

#include <cstdlib>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace
{

bool Exists(const std::string& path)
{
    return TreeOps::Exists(path);
}

} // namespace

Deinstaller::Deinstaller() : fConfiguration(0) {}

status_t Deinstaller::Load(const char* executablePath)
{
    BMessage loaded(0);
    status_t status = LoadConfiguration(&loaded, executablePath);
    if (status != B_OK) {
        fprintf(stderr, "%s\n", ConfigurationErrorText(executablePath).c_str());
        return status;
    }
    // The folder the deinstaller lies in is its installation's when it holds a journal:
    // a run that never finished recorded no folder, and a folder renamed since may have
    // a newer installation under its old name. What was recorded inside the old folder
    // is found inside the folder it stands in now.
    std::string self = executablePath != nullptr ? executablePath : "";
    fMovedFrom.clear();
    if (!self.empty() || GetExecutablePath(&self) == B_OK) {
        std::string own(BPath::ParentText(self));
        std::string recorded = loaded.GetString(config::kRecordInstallFolder);
        while (recorded.size() > 1 && recorded.back() == '/')
            recorded.pop_back();
        InstallJournal::State journal;
        if (IsAcceptablePath(own))
            journal = InstallJournal::Read(own);
        std::string tag = loaded.GetString(config::kRecordTag);
        if (journal.exists && (tag.empty() || journal.tag == tag)) {
            if (!recorded.empty() && recorded != own) {
                fMovedFrom = recorded;
                // The fallback store knows its nodes by their old paths: the nodes moved
                // with the folder are known by their new ones.
                for (const auto& record : AttributeStore::Under(recorded)) {
                    std::string moved = own + record.path.substr(recorded.size());
                    struct stat st;
                    if (TreeOps::Stat(moved, &st) == B_OK && st.st_dev == record.device &&
                        st.st_ino == record.inode)
                        AttributeStore::Rename(st, record.path, moved);
                }
            }
            loaded.RemoveName(config::kRecordInstallFolder);
            loaded.AddString(config::kRecordInstallFolder, own);
        }
    }
    SetConfiguration(loaded);
    return B_OK;
}

void Deinstaller::SetConfiguration(const BMessage& configuration)
{
    fConfiguration = configuration;
    fTag = fConfiguration.GetString(config::kRecordTag);
    fInstallFolder = fConfiguration.GetString(config::kRecordInstallFolder);
    UseSystemBootScripts(fConfiguration.GetBool(config::kRecordSystemScripts));
    while (fInstallFolder.size() > 1 && fInstallFolder.back() == '/')
        fInstallFolder.pop_back();
    fRecorded.clear();
    const char* path = nullptr;
    for (int32 index = 0; fConfiguration.FindString(config::kRecordInstalled, index, &path) == B_OK;
         index++)
        fRecorded.push_back(path);
    fCreated.clear();
    for (int32 index = 0; fConfiguration.FindString(config::kRecordCreated, index, &path) == B_OK;
         index++)
        fCreated.push_back(path);

    fRecordsComplete = fConfiguration.HasString(config::kRecordTag);
    for (std::string& recorded : fRecorded)
        recorded = _Here(recorded);
    for (std::string& created : fCreated)
        created = _Here(created);

    fJournalRestores.clear();
    fAnnounced.clear();
    fInstallationId.clear();
    _ReadJournal();
    fPlanned = false;
}

std::string Deinstaller::_Here(const std::string& path) const
{
    if (fMovedFrom.empty() || path.compare(0, fMovedFrom.size(), fMovedFrom) != 0 ||
        (path.size() > fMovedFrom.size() && path[fMovedFrom.size()] != '/'))
        return path;
    return fInstallFolder + path.substr(fMovedFrom.size());
}

void Deinstaller::_ReadJournal()
{
    // The journal knows everything the installation placed, also when its run never
    // reached the end that writes the records above.
    if (IsAcceptablePath(fInstallFolder)) {
        InstallJournal::State journal = InstallJournal::Read(fInstallFolder);
        if (fTag.empty())
            fTag = journal.tag;
        if (journal.tag == fTag)
            fInstallationId = journal.id;
        // Entries below a placed folder are found when the plan walks it.
        for (const std::string& placed : journal.placed)
            fRecorded.push_back(_Here(placed));
        for (const std::string& folder : journal.folders)
            fCreated.insert(fCreated.begin(), _Here(folder));
        for (const auto& [kept, original] : journal.restores)
            fJournalRestores.push_back({_Here(kept), _Here(original)});
        // A run that never ended may have moved entries into these folders under records
        // a power cut took.
        if (!journal.finished) {
            for (const std::string& folder : journal.announced)
                fAnnounced.push_back(_Here(folder));
        }
    }
}

std::string Deinstaller::ProductName() const
{
    std::string name = fConfiguration.GetString(config::kAppName);
    std::string version = fConfiguration.GetString(config::kVersion);
    return version.empty() ? name : name + " " + version;
}

bool Deinstaller::IsAcceptablePath(const std::string& path)
{
    return FolderCleanup::IsAcceptablePath(path);
}

void Deinstaller::_Fail(const std::string& message)
{
    fprintf(stderr, "%s\n", message.c_str());
    fFailures.push_back(message);
}

void Deinstaller::Plan()
{
    fRemove.clear();
    fKeep.clear();
    fRestore.clear();
    fPlannedNodes.clear();
    // The recorded paths are held once; everything else refers to them or to what the
    // walk found, so that large installations are planned in little memory.
    std::unordered_set<std::string_view> recorded;
    const std::vector<std::string_view> roots = _PlanRoots(&recorded);
    // Each outermost recorded entry is walked once: a recorded entry below a placed folder
    // since replaced by a link or a file is not reached.
    PlanWalk walk(fTag, fInstallationId, recorded);
    for (std::string_view root : roots)
        walk.Walk(std::string(root));
    walk.Judge(&fRemove, &fPlannedNodes, &fKeep);
    _PlanRestores();
    fPlanned = true;
}

std::vector<std::string_view>
Deinstaller::_PlanRoots(std::unordered_set<std::string_view>* recorded)
{
    for (std::string& path : fRecorded) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    std::vector<std::string_view> order;
    for (const std::string& path : fRecorded) {
        if (!recorded->insert(path).second)
            continue;
        if (!IsAcceptablePath(path)) {
            _Fail("Refused to remove \"" + path + "\": not a plain absolute path");
            continue;
        }
        order.push_back(path);
    }
    std::vector<std::string_view> roots;
    for (std::string_view path : order) {
        if (recorded->count(BPath::ParentText(path)) == 0)
            roots.push_back(path);
    }
    return roots;
}

void Deinstaller::_PlanRestores()
{
    std::unordered_set<std::string_view> removing(fRemove.begin(), fRemove.end());
    std::vector<Restore> restores;
    const char* savedText = nullptr;
    const char* originalText = nullptr;
    for (int32 index = 0;
         fConfiguration.FindString(config::kRecordSaved, index, &savedText) == B_OK; index++) {
        if (fConfiguration.FindString(config::kRecordSavedFrom, index, &originalText) != B_OK)
            break;
        restores.push_back({_Here(savedText), originalText});
    }
    restores.insert(restores.end(), fJournalRestores.begin(), fJournalRestores.end());
    std::set<std::string> restoring;
    for (const Restore& candidate : restores) {
        const std::string& saved = candidate.saved;
        const std::string& original = candidate.original;
        if (!restoring.insert(saved).second)
            continue;
        if (!IsAcceptablePath(saved) || !IsAcceptablePath(original)) {
            _Fail("Refused to restore \"" + saved + "\": not a plain absolute path");
            continue;
        }
        if (!Exists(saved))
            continue;
        if (Exists(original) && removing.count(original) == 0)
            fKeep.push_back(saved);
        else
            fRestore.push_back({saved, original});
    }
}

void Deinstaller::PrintPlan(FILE* out) const
{
    for (const std::string& path : fRemove)
        fprintf(out, "remove %s\n", path.c_str());
    for (const std::string& path : fKeep)
        fprintf(out, "keep %s\n", path.c_str());
    for (const Restore& restore : fRestore)
        fprintf(out, "restore %s -> %s\n", restore.saved.c_str(), restore.original.c_str());
}

bool Deinstaller::Run(bool restore)
{
    if (!fPlanned)
        Plan();
    return Run(std::vector<bool>(fRestore.size(), restore));
}

bool Deinstaller::Run(const std::vector<bool>& restoreEach)
{
    if (!fPlanned)
        Plan();
    _RemovePlanned();
    for (const std::string& folder : fAnnounced)
        FolderCleanup::RemoveOwn(folder, fTag, fInstallationId);
    if (!fRecordsComplete) {
        _Fail("The records of what " + ProductName() +
              " installed are incomplete (its installation did not finish writing them)");
        FolderCleanup::RemoveOwn(fInstallFolder, fTag, fInstallationId);
    }
    SectionRemoval::Remove(fConfiguration, fMovedFrom, fTag, fInstallationId, &fFailures);
    _RestoreSaved(restoreEach);
    FolderCleanup::RemoveInstallFolder(fInstallFolder, &fFailures);
    FolderCleanup::RemoveCreated(fCreated);
    return fFailures.empty();
}

void Deinstaller::_RemovePlanned()
{
    // Each outermost planned entry is removed in one walk with open folder handles; an
    // entry is checked again just before, as the disk may have changed since the plan: the
    // same node, and for anything but a folder the same status change time, which writing
    // its contents or its tag would have moved on.
    std::unordered_map<std::string_view, size_t> removing;
    for (size_t index = 0; index < fRemove.size(); index++)
        removing.emplace(fRemove[index], index);
    fRemoved.assign(fRemove.size(), false);
    auto unchanged = [this, &removing](const TreeOps::Visit& visit) {
        auto found = removing.find(visit.path);
        if (found == removing.end())
            return false;
        const PlanWalk::Node& planned = fPlannedNodes[found->second];
        bool same =
            planned.inode == visit.st.st_ino &&
            (S_ISDIR(visit.st.st_mode) || (planned.seconds == visit.st.st_ctim.tv_sec &&
                                           planned.nanoseconds == visit.st.st_ctim.tv_nsec));
        if (!same)
            fprintf(stderr, "Kept \"%s\": it changed since it was installed\n", visit.path.c_str());
        fRemoved[found->second] = same;
        return same;
    };
    for (const std::string& path : fRemove) {
        if (removing.count(BPath::ParentText(path)) != 0)
            continue;
        std::vector<std::string> kept;
        status_t status = TreeOps::Prune(path, {}, unchanged, &kept);
        // What stays keeps the folders around it.
        for (const std::string& entry : kept) {
            for (std::string_view at = entry; at.size() > path.size(); at = BPath::ParentText(at)) {
                auto found = removing.find(at);
                if (found != removing.end())
                    fRemoved[found->second] = false;
            }
            auto found = removing.find(path);
            if (found != removing.end())
                fRemoved[found->second] = false;
        }
        if (status != B_OK) {
            _Fail("Could not remove \"" + path + "\": " + StatusText(status));
            _RecheckRemoved(path);
        }
    }
}

void Deinstaller::_RecheckRemoved(const std::string& root)
{
    for (size_t index = 0; index < fRemove.size(); index++) {
        const std::string& path = fRemove[index];
        if (fRemoved[index] && (path == root || path.compare(0, root.size() + 1, root + "/") == 0))
            fRemoved[index] = !TreeOps::Exists(path);
    }
}

void Deinstaller::_RestoreSaved(const std::vector<bool>& restoreEach)
{
    for (size_t index = 0; index < fRestore.size(); index++) {
        if (index >= restoreEach.size() || !restoreEach[index])
            continue;
        const Restore& restore = fRestore[index];
        if (Exists(restore.original)) {
            fprintf(stderr, "Left \"%s\" in place: \"%s\" exists\n", restore.saved.c_str(),
                    restore.original.c_str());
            continue;
        }
        // A move, so that an installation on another volume than the home can restore.
        status_t status = TreeOps::Move(restore.saved, restore.original);
        if (status != B_OK)
            _Fail("Could not restore \"" + restore.saved + "\" to \"" + restore.original +
                  "\": " + StatusText(status));
    }
}

std::string Deinstaller::KeepReason(const std::string& path) const
{
    const char* kept = nullptr;
    for (int32 index = 0;
         fConfiguration.FindString(config::kRecordNotRemovable, index, &kept) == B_OK; index++) {
        std::string entry = kept;
        if (path == entry || path.compare(0, entry.size() + 1, entry + "/") == 0)
            return "not removable";
    }
    const char* saved = nullptr;
    for (int32 index = 0; fConfiguration.FindString(config::kRecordSaved, index, &saved) == B_OK;
         index++) {
        if (path == saved)
            return "original place taken";
    }
    for (const Restore& restore : fJournalRestores) {
        if (restore.saved == path)
            return "original place taken";
    }
    // A tagged entry kept is a folder that holds what the installation did not place.
    if (InstallJournal::IsTaggedBy(path, fTag, fInstallationId))
        return "holds other files";
    return "changed since installation";
}

size_t Deinstaller::Verify(FILE* out) const
{
    size_t differing = 0;
    size_t checked = 0;
    const char* recordedPath = nullptr;
    for (int32 index = 0;
         fConfiguration.FindString(config::kRecordInstalled, index, &recordedPath) == B_OK;
         index++) {
        const std::string recorded =
            fConfiguration.GetString(config::kRecordInstalledDigest, index, "");
        // Found where removal would find it: in the folder the deinstaller stands in now.
        const std::string here = _Here(recordedPath);
        const char* path = here.c_str();
        checked++;
        if (!TreeOps::Exists(path)) {
            fprintf(out, "missing\t%s\n", path);
            differing++;
            continue;
        }
        Sha256::Digest expected{};
        if (!Sha256::FromHex(recorded, &expected))
            continue;
        Sha256::Digest now{};
        if (Sha256::OfFile(path, &now) != B_OK || now != expected) {
            fprintf(out, "changed\t%s\n", path);
            differing++;
        }
    }
    if (differing == 0)
        fprintf(out, "All %zu installed entries of %s are as installed.\n", checked,
                ProductName().c_str());
    else
        fprintf(out, "%zu of %zu installed entries of %s are changed or missing.\n", differing,
                checked, ProductName().c_str());
    return differing;
}
