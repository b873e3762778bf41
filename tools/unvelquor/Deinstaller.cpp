#include "Deinstaller.h"

#include "AttributeStore.h"
#include "BootHooks.h"
#include "BootScript.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "Directory.h"
#include "Entry.h"
#include "Environment.h"
#include "FindDirectory.h"
#include "HostTypes.h"
#include "InstallConfig.h"
#include "InstallJournal.h"
#include "Node.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "ScriptSection.h"
#include "Sha256.h"
#include "TreeOps.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace
{

constexpr const char* kBootScript = "UserBootscript";
constexpr const char* kSetupEnvironment = "UserSetupEnvironment";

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

bool Exists(const std::string& path)
{
    bool exists;
    StatOf(path, &exists);
    return exists;
}

bool IsRealFolder(const std::string& path)
{
    bool exists;
    struct stat info = StatOf(path, &exists);
    return exists && S_ISDIR(info.st_mode);
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The folder part of path, as a view into it.
std::string_view ParentView(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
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

bool ScriptHasSection(const std::string& path, const std::string& tag)
{
    std::string text;
    return ScriptSection::Read(path, &text) && ScriptSection::Has(text, tag);
}

// The boot folder whose scripts the installation edited (the user's or the system's).
std::string BootFolder()
{
    const std::string script = BootScriptPath("UserBootscript");
    return script.empty() ? script : script.substr(0, script.find_last_of('/'));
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
        std::string own = ParentOf(self);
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
    std::vector<std::string_view> order;
    for (std::string& path : fRecorded) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    for (const std::string& path : fRecorded) {
        if (!recorded.insert(path).second)
            continue;
        if (!IsAcceptablePath(path)) {
            _Fail("Refused to remove \"" + path + "\": not a plain absolute path");
            continue;
        }
        order.push_back(path);
    }

    // Each outermost recorded entry is walked once with open folder handles, never
    // through a link: a recorded entry below a placed folder since replaced by a link or
    // a file is not reached. Below a placed folder everything counts.
    struct Walked {
        std::string path;
        int64 parent; // index in walked, -1 for a root
        bool tagged;
        bool blocked; // something inside stays
        PlannedNode node;
    };
    std::vector<Walked> walked; // parents before children
    std::set<std::pair<dev_t, ino_t>> seen;
    const std::vector<std::string> names{config::kDeinstallAttribute,
                                         InstallJournal::kInstallationAttribute};
    for (std::string_view root : order) {
        if (recorded.count(ParentView(root)) != 0)
            continue;
        // The folders from the root down to the entry visited, as indices in walked.
        std::vector<size_t> chain;
        TreeOps::Walk(std::string(root), names, [&](const TreeOps::Visit& visit) {
            if (!seen.insert({visit.st.st_dev, visit.st.st_ino}).second)
                return false;
            std::string_view parent = ParentView(visit.path);
            while (!chain.empty() && walked[chain.back()].path != parent)
                chain.pop_back();
            bool tagged = !fTag.empty() && visit.values[0] == fTag &&
                          (fInstallationId.empty() || visit.values[1] == fInstallationId);
            walked.push_back(
                {visit.path, chain.empty() ? -1 : int64(chain.back()), tagged, false,
                 PlannedNode{visit.st.st_ino, visit.st.st_mtim.tv_sec, visit.st.st_mtim.tv_nsec}});
            // A folder that is not the installation's is judged whole, never entered.
            bool enter = S_ISDIR(visit.st.st_mode) && (tagged || recorded.count(visit.path) != 0);
            if (enter)
                chain.push_back(walked.size() - 1);
            return enter;
        });
    }

    // Deepest first, so that a folder is judged after everything inside it.
    for (size_t index = walked.size(); index-- > 0;) {
        Walked& entry = walked[index];
        if (entry.tagged && !entry.blocked) {
            fRemove.push_back(std::move(entry.path));
            fPlannedNodes.push_back(entry.node);
            continue;
        }
        if (entry.parent >= 0)
            walked[size_t(entry.parent)].blocked = true;
        if (recorded.count(entry.path) != 0)
            fKeep.push_back(std::move(entry.path));
    }
    std::vector<Walked>().swap(walked);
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
    fPlanned = true;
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
    if (!fRecordsComplete) {
        _Fail("The records of what " + ProductName() +
              " installed are incomplete (its installation did not finish writing them)");
        _RemoveOwnInInstallFolder();
    }
    _RemoveSections();
    _RestoreSaved(restoreEach);
    _RemoveInstallFolder();
    _RemoveCreatedFolders();
    return fFailures.empty();
}

void Deinstaller::_RemovePlanned()
{
    // Each outermost planned entry is removed in one walk with open folder handles; an
    // entry is checked again just before, as the disk may have changed since the plan.
    std::unordered_map<std::string_view, size_t> removing;
    for (size_t index = 0; index < fRemove.size(); index++)
        removing.emplace(fRemove[index], index);
    const std::vector<std::string> names{config::kDeinstallAttribute,
                                         InstallJournal::kInstallationAttribute};
    auto unchanged = [this, &removing](const TreeOps::Visit& visit) {
        auto found = removing.find(visit.path);
        if (found == removing.end())
            return false;
        const PlannedNode& planned = fPlannedNodes[found->second];
        bool same =
            planned.inode == visit.st.st_ino &&
            (S_ISDIR(visit.st.st_mode) || (planned.seconds == visit.st.st_mtim.tv_sec &&
                                           planned.nanoseconds == visit.st.st_mtim.tv_nsec));
        bool tagged = visit.values[0] == fTag &&
                      (fInstallationId.empty() || visit.values[1] == fInstallationId);
        if (!same || !tagged)
            fprintf(stderr, "Kept \"%s\": it changed since it was installed\n", visit.path.c_str());
        return same && tagged;
    };
    for (const std::string& path : fRemove) {
        if (removing.count(ParentView(path)) != 0)
            continue;
        status_t status = TreeOps::Prune(path, names, unchanged, nullptr);
        if (status != B_OK)
            _Fail("Could not remove \"" + path + "\": " + StatusText(status));
    }
}

void Deinstaller::_RemoveOwnInInstallFolder()
{
    // Without records, what in the installation folder carries both its tag and its
    // installation's id is still surely its own.
    if (fInstallationId.empty() || fTag.empty() || !IsAcceptablePath(fInstallFolder))
        return;
    const std::vector<std::string> names{config::kDeinstallAttribute,
                                         InstallJournal::kInstallationAttribute};
    for (const std::string& child : Children(fInstallFolder)) {
        TreeOps::Prune(
            child, names,
            [this](const TreeOps::Visit& visit) {
                return visit.values[0] == fTag && visit.values[1] == fInstallationId;
            },
            nullptr);
    }
}

void Deinstaller::_RemoveCreatedFolders()
{
    // Folders the installation made for its items go when nothing else was put there,
    // deepest first, so that a folder emptied of made folders goes too.
    std::vector<std::string> folders = fCreated;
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

void Deinstaller::_RemoveSection(const char* script, const std::string& tag)
{
    if (tag.empty() || tag.find('\n') != std::string::npos)
        return;
    std::string folder = BootFolder();
    if (folder.empty())
        return;
    std::string path = folder + "/" + script;
    if (!ScriptHasSection(path, tag))
        return;
    EditScriptFile(script, tag.c_str(), nullptr);
    if (ScriptHasSection(path, tag))
        _Fail("Could not remove the section \"" + tag + "\" of \"" + path + "\"");
}

void Deinstaller::_RemoveSections()
{
    // A newer installation of the same product under the folder's old name wrote the
    // same sections again, and its login hooks run them: they are its, not ours.
    if (!fMovedFrom.empty()) {
        InstallJournal::State newer = InstallJournal::Read(fMovedFrom);
        if (newer.exists && newer.tag == fTag && newer.id != fInstallationId) {
            printf("Left the login script sections of %s in place: the installation in \"%s\" "
                   "uses them\n",
                   ProductName().c_str(), fMovedFrom.c_str());
            return;
        }
    }
    if (fConfiguration.GetBool(config::kEditBootscript))
        _RemoveSection(kBootScript, fConfiguration.GetString(config::kEditBootscriptTag));
    // The start-up folder's section serves every package that uses the folder, so it
    // stays; only this installation's own sections go.
    if (fConfiguration.GetBool(config::kEditSetupEnv))
        _RemoveSection(kSetupEnvironment, fConfiguration.GetString(config::kEditSetupEnvTag));
    // A script without sections needs no hook that runs it at login any more.
    std::string folder = BootFolder();
    if (folder.empty())
        return;
    for (const char* script : {kBootScript, kSetupEnvironment}) {
        std::string path = folder + "/" + script;
        if (!BootHooks::RemoveUnused(path))
            _Fail("Could not remove what runs \"" + path + "\" at login");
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

void Deinstaller::_RemoveInstallFolder()
{
    if (fInstallFolder.empty())
        return;
    if (!IsAcceptablePath(fInstallFolder) || fInstallFolder == "/") {
        _Fail("Refused to remove the installation folder \"" + fInstallFolder + "\"");
        return;
    }
    bool exists;
    struct stat info = StatOf(fInstallFolder, &exists);
    if (!exists)
        return;
    if (!S_ISDIR(info.st_mode)) {
        fprintf(stderr, "Kept \"%s\": it is no longer a folder\n", fInstallFolder.c_str());
        return;
    }

    // After a failure the deinstaller, its configuration and the journal stay, so that
    // it can run again.
    if (!fFailures.empty()) {
        fprintf(stderr, "Kept \"%s\" with the deinstaller, to try again\n", fInstallFolder.c_str());
        return;
    }
    std::vector<std::string> leaves;
    const std::string log = fInstallFolder + "/Log";
    leaves.push_back(fInstallFolder + "/" + InstallJournal::kFileName);
    const std::string scriptCopies = fInstallFolder + "/" + InstallJournal::kScriptCopies;
    if (IsRealFolder(scriptCopies))
        TreeOps::Remove(scriptCopies);
    struct stat logInfo = StatOf(log, &exists);
    if (exists && !S_ISDIR(logInfo.st_mode))
        leaves.push_back(log);
    const std::string savedFiles = fInstallFolder + "/Saved Files";
    if (IsRealFolder(savedFiles) && Children(savedFiles).empty())
        leaves.push_back(savedFiles);
    // The running deinstaller, found by its node so that a link in the folder's path
    // cannot hide it.
    std::string self;
    bool selfExists = false;
    struct stat selfInfo = {};
    if (GetExecutablePath(&self) == B_OK)
        selfInfo = StatOf(self, &selfExists);
    for (const std::string& child : Children(fInstallFolder)) {
        bool childExists;
        struct stat childInfo = StatOf(child, &childExists);
        if (selfExists && childExists && S_ISREG(childInfo.st_mode) &&
            childInfo.st_dev == selfInfo.st_dev && childInfo.st_ino == selfInfo.st_ino)
            leaves.push_back(child);
    }
    for (const std::string& leaf : leaves) {
        if (!Exists(leaf))
            continue;
        status_t status = TreeOps::RemoveEntry(leaf);
        if (status != B_OK)
            _Fail("Could not remove \"" + leaf + "\": " + StatusText(status));
    }

    if (!Children(fInstallFolder).empty()) {
        fprintf(stderr, "Kept \"%s\": it holds entries that were not installed with it\n",
                fInstallFolder.c_str());
        return;
    }
    status_t status = TreeOps::RemoveEntry(fInstallFolder);
    if (status != B_OK)
        _Fail("Could not remove \"" + fInstallFolder + "\": " + StatusText(status));
}

std::string Deinstaller::MiddleEllipsis(const std::string& text, size_t width)
{
    static const std::string kEllipsis = "...";
    if (text.size() <= width)
        return text;
    if (width <= kEllipsis.size())
        return kEllipsis.substr(0, width);
    auto isContinuation = [&text](size_t at) {
        return at < text.size() && (uint8(text[at]) & 0xC0) == 0x80;
    };
    size_t keep = width - kEllipsis.size();
    size_t head = (keep + 1) / 2;
    size_t tail = keep - head;
    while (head > 0 && isContinuation(head))
        head--;
    size_t tailStart = text.size() - tail;
    while (tailStart < text.size() && isContinuation(tailStart))
        tailStart++;
    return text.substr(0, head) + kEllipsis + text.substr(tailStart);
}

std::vector<std::string> Deinstaller::RemoveSummary(size_t width) const
{
    std::set<std::string> removing(fRemove.begin(), fRemove.end());
    std::map<std::string, size_t> inside; // top-level entry -> entries below it
    for (const std::string& path : fRemove) {
        std::string top = path;
        while (removing.count(ParentOf(top)) != 0)
            top = ParentOf(top);
        if (top == path)
            inside.emplace(top, 0);
        else
            inside[top]++;
    }
    std::string home = Environment::Value("HOME");
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::vector<std::string> lines;
    for (const auto& [path, count] : inside) {
        std::string name = path;
        if (!fInstallFolder.empty() &&
            path.compare(0, fInstallFolder.size() + 1, fInstallFolder + "/") == 0)
            name = path.substr(fInstallFolder.size() + 1);
        else if (home.size() > 1 && path.compare(0, home.size() + 1, home + "/") == 0)
            name = "~" + path.substr(home.size());
        std::string suffix;
        if (count > 0)
            suffix = " (" + std::to_string(count) + (count == 1 ? " item)" : " items)");
        size_t room = width > suffix.size() + 8 ? width - suffix.size() : 8;
        lines.push_back(MiddleEllipsis(name, room) + suffix);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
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

std::string Deinstaller::ShownPath(const std::string& path) const
{
    if (!fInstallFolder.empty() &&
        path.compare(0, fInstallFolder.size() + 1, fInstallFolder + "/") == 0)
        return path.substr(fInstallFolder.size() + 1);
    std::string home = Environment::Value("HOME");
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.size() > 1 && path.compare(0, home.size() + 1, home + "/") == 0)
        return "~" + path.substr(home.size());
    return path;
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
