#include "InstallJournal.h"

#include "BootHooks.h"
#include "BootScript.h"
#include "Configuration.h"
#include "CreateDirectory.h"
#include "Directory.h"
#include "Entry.h"
#include "HostTypes.h"
#include "Node.h"
#include "Path.h"
#include "SymLink.h"
#include "Trash.h"
#include "TreeOps.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace
{

constexpr const char* kStartUpSection = "StartUpFolder";

std::string Join(const std::string& folder, const std::string& leaf)
{
    return !folder.empty() && folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

bool StatOf(const std::string& path, struct stat* st)
{
    return TreeOps::Stat(path, st) == B_OK;
}

bool Exists(const std::string& path)
{
    return TreeOps::Exists(path);
}

std::string sId; // the id of the journal being undone, for HasTag

bool HasTag(const std::string& path, const std::string& tag)
{
    return InstallJournal::IsTaggedBy(path, tag, sId);
}

std::vector<std::string> Children(const std::string& path)
{
    std::vector<std::string> names, children;
    TreeOps::List(path, &names);
    for (const std::string& name : names)
        children.push_back(Join(path, name));
    return children;
}

// Removes what under path still carries tag (and the journal's id), deepest first with
// open folder handles; a folder goes only when nothing else is left in it.
void RemoveTagged(const std::string& path, const std::string& tag)
{
    TreeOps::Prune(
        path, {config::kDeinstallAttribute, InstallJournal::kInstallationAttribute},
        [&tag](const TreeOps::Visit& visit) {
            return !tag.empty() && visit.values[0] == tag &&
                   (sId.empty() || visit.values[1] == sId);
        },
        nullptr);
}

// Whether a is later than b.
bool Later(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Undoing one run: what is the run's own, and what of the user's was kept.
class RunUndo
{
public:
    RunUndo(const std::string& installFolder, const std::string& id,
            const struct timespec& lastWrite, std::vector<std::string>* kept)
        : fInstallFolder(installFolder), fSavedFiles(Join(installFolder, "Saved Files")), fId(id),
          fLastWrite(lastWrite), fKept(kept)
    {
    }

    // An entry the run placed, as it placed it: it carries the run's id (given to every
    // entry as soon as it was unpacked), and a non-folder has not been written since
    // the journal's last record. Anything else is the user's.
    bool Owned(const TreeOps::Visit& visit) const
    {
        if (fId.empty() || visit.values.empty() || visit.values[0] != fId)
            return false;
        return S_ISDIR(visit.st.st_mode) || !Later(visit.st.st_mtim, fLastWrite);
    }

    // Removes the run's own entries at and below path; the user's stay in place, or go
    // to the installation's "Saved Files" when the place must be freed.
    void Clear(const std::string& path, bool free)
    {
        std::vector<std::string> kept;
        TreeOps::Prune(
            path, {InstallJournal::kInstallationAttribute},
            [this](const TreeOps::Visit& visit) { return Owned(visit); }, &kept);
        if (kept.empty())
            return;
        if (!free) {
            for (const std::string& entry : kept)
                Note("Kept \"" + entry +
                     "\": it was not placed by the installation or was "
                     "changed since");
            return;
        }
        size_t slash = path.find_last_of('/');
        std::string top = SavedName(path.substr(slash + 1));
        for (const std::string& entry : kept) {
            std::string rest = entry.size() > path.size() ? entry.substr(path.size() + 1) : "";
            Save(entry, rest.empty() ? top : Join(top, rest));
        }
        // The run's folders that held them are empty now.
        TreeOps::Prune(
            path, {InstallJournal::kInstallationAttribute},
            [this](const TreeOps::Visit& visit) { return Owned(visit); }, nullptr);
    }

    // The installation folder at the end: what the run made in it goes; the user's
    // entries are kept in its "Saved Files".
    void ClearInstallFolder(const std::vector<std::string>& ownLeaves)
    {
        for (const std::string& leaf : ownLeaves)
            TreeOps::Remove(Join(fInstallFolder, leaf));
        std::vector<std::string> names;
        TreeOps::List(fInstallFolder, &names);
        for (const std::string& name : names) {
            // The run's own hidden working entries.
            if ((name.rfind(".velquor", 0) == 0 || name.rfind(".vq-", 0) == 0) &&
                name != InstallJournal::kFileName)
                TreeOps::Remove(Join(fInstallFolder, name));
        }
        std::vector<std::string> savedNames;
        if (TreeOps::List(fSavedFiles, &savedNames) == B_OK && savedNames.empty())
            TreeOps::RemoveEntry(fSavedFiles);
        auto claim = [this](const TreeOps::Visit& visit) {
            if (visit.path == fInstallFolder)
                return true;
            if (visit.path == fSavedFiles)
                return false;
            return Owned(visit);
        };
        std::vector<std::string> kept;
        TreeOps::Prune(fInstallFolder, {InstallJournal::kInstallationAttribute}, claim, &kept);
        bool moved = false;
        for (const std::string& entry : kept) {
            if (entry == fSavedFiles || entry == fInstallFolder ||
                entry == Join(fInstallFolder, InstallJournal::kFileName))
                continue;
            std::string relative = entry.substr(fInstallFolder.size() + 1);
            size_t slash = relative.find('/');
            std::string top = SavedName(relative.substr(0, slash));
            Save(entry, slash == std::string::npos ? top : Join(top, relative.substr(slash + 1)));
            moved = true;
        }
        if (moved)
            TreeOps::Prune(fInstallFolder, {InstallJournal::kInstallationAttribute}, claim,
                           nullptr);
    }

    // Whether the entry at path (a link as itself) carries the run's id.
    bool CarriesId(const std::string& path) const
    {
        std::string value;
        return !fId.empty() &&
               TreeOps::ReadString(path, InstallJournal::kInstallationAttribute, &value) == B_OK &&
               value == fId;
    }

private:
    void Note(const std::string& text)
    {
        if (fKept != nullptr)
            fKept->push_back(text);
    }

    // A name in "Saved Files" not yet taken, from leaf.
    std::string SavedName(const std::string& leaf) const
    {
        std::string name = leaf;
        for (int number = 2; TreeOps::Exists(Join(fSavedFiles, name)); number++)
            name = leaf + " (kept " + std::to_string(number) + ")";
        return name;
    }

    // Moves entry to relative inside "Saved Files", making the folders on the way.
    void Save(const std::string& entry, const std::string& relative)
    {
        std::string target = Join(fSavedFiles, relative);
        create_directory(target.substr(0, target.find_last_of('/')).c_str(), 0755);
        status_t status = TreeOps::Move(entry, target);
        if (status == B_OK)
            Note("Kept \"" + entry + "\" in \"" + target +
                 "\": it was not placed by the installation or was changed since");
        else
            Note("Kept \"" + entry +
                 "\": it was not placed by the installation or was "
                 "changed since (it could not be moved to \"" +
                 fSavedFiles + "\": " + StatusText(status) + ")");
    }

    std::string fInstallFolder;
    std::string fSavedFiles;
    std::string fId;
    struct timespec fLastWrite;
    std::vector<std::string>* fKept;
};

// Puts the entries of a partial move's copy at saved back where original lacks them; what
// original still has is the same data, so the copy's duplicate goes.
status_t MergeBack(const std::string& saved, const std::string& original)
{
    struct stat savedStat, originalStat;
    if (TreeOps::Stat(original, &originalStat) != B_OK)
        return TreeOps::Move(saved, original);
    if (TreeOps::Stat(saved, &savedStat) == B_OK && S_ISDIR(savedStat.st_mode) &&
        S_ISDIR(originalStat.st_mode)) {
        std::vector<std::string> names;
        TreeOps::List(saved, &names);
        for (const std::string& name : names) {
            status_t status = MergeBack(Join(saved, name), Join(original, name));
            if (status != B_OK)
                return status;
        }
    }
    return TreeOps::Remove(saved);
}

struct Parsed {
    std::vector<JournalFile::Record> records;        // intents, in order
    std::map<size_t, JournalFile::Record> confirmed; // by record number
    InstallJournal::State state;
};

Parsed Parse(const std::string& installFolder)
{
    Parsed parsed;
    std::vector<JournalFile::Record> lines;
    if (JournalFile::Read(Join(installFolder, InstallJournal::kFileName), &lines) != B_OK)
        return parsed;
    parsed.state.exists = true;
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        const std::string& kind = line[0];
        if (kind == "ok") {
            if (line.size() >= 2)
                parsed.confirmed[std::strtoul(line[1].c_str(), nullptr, 10)] = line;
            parsed.records.push_back({"ok-line"});
            continue;
        }
        parsed.records.push_back(line);
        if (kind == "begin" && line.size() >= 5) {
            parsed.state.product = line[1];
            parsed.state.version = line[2];
            parsed.state.tag = line[3];
            parsed.state.id = line[4];
        } else if (kind == "end") {
            parsed.state.finished = true;
        } else if ((kind == "placed" || kind == "link") && line.size() >= 2) {
            parsed.state.placed.push_back(line[1]);
        } else if (kind == "folder" && line.size() >= 2) {
            parsed.state.folders.push_back(line[1]);
        } else if ((kind == "aside" || kind == "saved") && line.size() >= 3) {
            parsed.state.restores.emplace_back(line[2], line[1]);
        } else if (kind == "into" && line.size() >= 2) {
            parsed.state.announced.push_back(line[1]);
        }
    }
    return parsed;
}

// Carries the records of one journal back, newest first, one kind of record at a time.
class RecordUndo
{
public:
    RecordUndo(const std::string& installFolder, const std::string& tag, bool run, RunUndo& undo,
               std::set<std::string> restored)
        : fInstallFolder(installFolder), fTag(tag), fRun(run), fUndo(undo),
          fRestored(std::move(restored))
    {
    }

    // Undoes one record (its kind in its first field); confirmed tells whether the change
    // it announced was confirmed.
    void Undo(const JournalFile::Record& record, bool confirmed)
    {
        const std::string& kind = record[0];
        if (kind == "unpack" && record.size() >= 2 && fRun)
            Unpack(record, confirmed);
        else if (kind == "placed" && record.size() >= 3)
            Placed(record, confirmed);
        else if (kind == "link" && record.size() >= 4)
            Link(record);
        else if (kind == "aside" && record.size() >= 3)
            Aside(record);
        else if (kind == "saved" && record.size() >= 3)
            Saved(record, confirmed);
        else if (kind == "folder" && record.size() >= 2)
            Folder(record);
        else if (kind == "script" && record.size() >= 5)
            Script(record);
        else if (kind == "trashed" && record.size() >= 3 && fRun)
            Trashed(record);
    }

    std::vector<std::string>& Failures() { return fFailures; }

private:
    void Unpack(const JournalFile::Record& record, bool confirmed)
    {
        // Unpacking that never finished: what arrived is the run's, not yet marked.
        // Killed right after the item took its name, its links' stored marks are
        // carried along first, so that the item is known as the run's there.
        if (!confirmed) {
            if (record.size() >= 3)
                TreeOps::FollowRename(record[1], record[2]);
            TreeOps::Remove(record[1]);
        }
    }

    void Placed(const JournalFile::Record& record, bool confirmed)
    {
        const std::string& path = record[1];
        if (!Exists(path))
            return;
        if (!confirmed && record.size() >= 4) {
            const std::string& from = record[3];
            // A move killed right after its rename: its links' stored marks follow.
            TreeOps::FollowRename(from, path);
            // A move to another volume killed inside its copy, or while removing the
            // source after it: the halves go together again where the item came from,
            // so that nothing of the copy is taken for the user's.
            struct stat fromStat, pathStat;
            if (fRun && record[2] == "0" && StatOf(from, &fromStat) && StatOf(path, &pathStat) &&
                fromStat.st_dev != pathStat.st_dev) {
                status_t status = MergeBack(path, from);
                if (status != B_OK)
                    fFailures.push_back("Could not put \"" + path + "\" back to \"" + from +
                                        "\": " + StatusText(status));
                return;
            }
        }
        if (fRun)
            fUndo.Clear(path, fRestored.count(path) != 0);
        else
            RemoveTagged(path, fTag);
    }

    void Link(const JournalFile::Record& record)
    {
        const std::string& path = record[1];
        struct stat st;
        if (!StatOf(path, &st) || !S_ISLNK(st.st_mode))
            return;
        // Only the link this run made: the same target, and its tag or a free place.
        BSymLink link(path.c_str());
        std::string target;
        if (link.InitCheck() != B_OK || link.ReadLink(&target) != B_OK || target != record[2])
            return;
        if (HasTag(path, fTag) || (fRun && record[3] == "0"))
            TreeOps::Remove(path);
    }

    void Aside(const JournalFile::Record& record)
    {
        const std::string& original = record[1];
        const std::string& renamed = record[2];
        if (!Exists(renamed) || (Exists(original) && !fRun))
            return;
        if (Exists(original)) {
            fFailures.push_back("Could not put \"" + renamed + "\" back to \"" + original +
                                "\": another entry stands there");
            return;
        }
        status_t status = TreeOps::Rename(renamed, original);
        if (status != B_OK)
            fFailures.push_back("Could not put \"" + renamed + "\" back to \"" + original +
                                "\": " + StatusText(status));
    }

    void Saved(const JournalFile::Record& record, bool confirmed)
    {
        const std::string& original = record[1];
        const std::string& saved = record[2];
        if (!Exists(saved))
            return;
        // A move never confirmed stopped inside its copy to another file system (or
        // while removing the source after it): the two halves are put together again.
        status_t status;
        if (Exists(original) && !confirmed && fRun) {
            status = MergeBack(saved, original);
        } else if (Exists(original)) {
            fFailures.push_back("Could not restore \"" + saved + "\" to \"" + original +
                                "\": another entry stands there");
            return;
        } else {
            status = TreeOps::Move(saved, original);
        }
        if (status != B_OK)
            fFailures.push_back("Could not restore \"" + saved + "\" to \"" + original +
                                "\": " + StatusText(status));
    }

    void Folder(const JournalFile::Record& record)
    {
        const std::string& folder = record[1];
        if (folder == fInstallFolder || !Exists(folder))
            return;
        if (Children(folder).empty())
            TreeOps::RemoveEntry(folder);
    }

    void Script(const JournalFile::Record& record)
    {
        const std::string& script = record[1];
        const std::string& sectionTag = record[2];
        const std::string& copy = record[4];
        if (!fRun) {
            // The start-up folder's section serves every package; it stays. A login
            // file (no tag) loses its hook with the last section of its script.
            if (sectionTag != kStartUpSection && !sectionTag.empty()) {
                size_t slash = script.rfind('/');
                EditScriptFile(script.substr(slash + 1).c_str(), sectionTag.c_str(), nullptr);
            }
        } else if (record[3] == "0") {
            TreeOps::Remove(script);
        } else if (!copy.empty() && Exists(copy)) {
            status_t status = TreeOps::Copy(copy, script);
            if (status != B_OK)
                fFailures.push_back("Could not restore the script \"" + script +
                                    "\": " + StatusText(status));
        }
        // A script left without sections is no longer run at login.
        if (!BootHooks::RemoveUnused(script))
            fFailures.push_back("Could not remove what runs \"" + script + "\" at login");
    }

    void Trashed(const JournalFile::Record& record)
    {
        // The earlier installation folder holds this journal until the run's own folder is
        // cleared: it comes back after that.
        if (record[1] == fInstallFolder) {
            fTrashedInstallFolder = record[2];
            return;
        }
        Restore(record[1], record[2]);
    }

public:
    // Brings back from the Trash what was at original, when that place is free again.
    static void Restore(const std::string& original, const std::string& trashed)
    {
        if (!Exists(trashed) || Exists(original))
            return;
        if (TreeOps::Move(trashed, original) == B_OK) {
            size_t slash = trashed.rfind('/');
            Trash::RemoveInfo(trashed.substr(slash + 1).c_str());
        }
    }

    // Where the earlier installation folder went in the Trash, empty when it did not.
    const std::string& TrashedInstallFolder() const { return fTrashedInstallFolder; }

private:
    const std::string& fInstallFolder;
    const std::string& fTag;
    bool fRun;
    RunUndo& fUndo;
    // Places an original comes back to: what the user put there meanwhile must move.
    std::set<std::string> fRestored;
    std::vector<std::string> fFailures;
    std::string fTrashedInstallFolder;
};

// Places an original comes back to, from the journal's records.
std::set<std::string> RestoredPlaces(const std::vector<JournalFile::Record>& records)
{
    std::set<std::string> restored;
    for (const JournalFile::Record& record : records) {
        if ((record[0] == "saved" || record[0] == "aside" || record[0] == "trashed") &&
            record.size() >= 3)
            restored.insert(record[1]);
    }
    return restored;
}

// What is left in the installation folder once every record is undone: what the run made
// there goes, the journal last, or (removing an installation) what carries its tag; what
// the user put there is kept in its "Saved Files".
void ClearInstallFolder(const std::string& installFolder, const InstallJournal::State& state,
                        bool run, RunUndo& undo)
{
    std::string deinstaller = state.product + " " + state.version + " Deinstaller";
    std::replace(deinstaller.begin(), deinstaller.end(), '/', '-');
    if (run) {
        undo.ClearInstallFolder({InstallJournal::kScriptCopies, "Log", deinstaller});
        TreeOps::Remove(Join(installFolder, InstallJournal::kFileName));
        std::vector<std::string> names;
        if (TreeOps::List(installFolder, &names) == B_OK && names.empty())
            TreeOps::RemoveEntry(installFolder);
        return;
    }
    // As its deinstaller would: its tagged entries, its log, itself and its records
    // go, and the folder when nothing else is left in it. What the user put in the folder
    // is kept in its "Saved Files", which the next installation there takes over.
    for (const std::string& child : Children(installFolder))
        RemoveTagged(child, state.tag);
    undo.ClearInstallFolder({InstallJournal::kScriptCopies, "Log", deinstaller});
    TreeOps::Remove(Join(installFolder, InstallJournal::kFileName));
    if (Children(installFolder).empty())
        TreeOps::Remove(installFolder);
}

// Clears what the run moved into its announced folders under records a power cut took:
// the run's entries there that no record names. Those a record names are undone in the
// records' order.
void ClearUnrecorded(const Parsed& parsed, RunUndo& undo, const std::set<std::string>& restored)
{
    std::set<std::string> named;
    for (const JournalFile::Record& record : parsed.records) {
        if ((record[0] == "placed" || record[0] == "link") && record.size() >= 2)
            named.insert(record[1]);
    }
    const std::set<std::string> folders(parsed.state.announced.begin(),
                                        parsed.state.announced.end());
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        TreeOps::List(folder, &names);
        for (const std::string& name : names) {
            const std::string child = Join(folder, name);
            if (named.count(child) == 0 && undo.CarriesId(child))
                undo.Clear(child, restored.count(child) != 0);
        }
    }
}

} // namespace

bool InstallJournal::IsTaggedBy(const std::string& path, const std::string& tag,
                                const std::string& id)
{
    if (tag.empty())
        return false;
    std::string value;
    if (TreeOps::ReadString(path, config::kDeinstallAttribute, &value) != B_OK || value != tag)
        return false;
    return id.empty() ||
           (TreeOps::ReadString(path, kInstallationAttribute, &value) == B_OK && value == id);
}

status_t InstallJournal::Begin(const std::string& installFolder, const std::string& product,
                               const std::string& version, const std::string& tag,
                               const std::string& id)
{
    fInstallFolder = installFolder;
    fNext = 0;
    fChanges = 0;
    fAnnounced.clear();
    status_t status = fFile.Open(Join(installFolder, kFileName));
    if (status != B_OK)
        return status;
    Note({"begin", product, version, tag, id});
    return B_OK;
}

int32 InstallJournal::Note(const JournalFile::Record& record)
{
    // An unpacking is undone without its record: undoing clears the installation folder of
    // the run's working and own entries whether the record survived or not.
    const bool unpack = !record.empty() && record[0] == "unpack";
    int32 number = Append(record, !unpack);
    if (number > 0 && !record.empty() && record[0] != "end" && !unpack && record[0] != "into")
        fChanges++;
    return number;
}

int32 InstallJournal::Append(const JournalFile::Record& record, bool flush)
{
    if (!fFile.IsOpen())
        return -1;
    int32 number = fNext;
    // Confirmations count as records too, so that numbers name lines.
    if (fFile.Append(record, flush) != B_OK)
        return -1;
    fNext++;
    return number;
}

void InstallJournal::Confirm(int32 number, const std::vector<std::string>& extra)
{
    if (number < 0)
        return;
    JournalFile::Record record{"ok", std::to_string(number)};
    record.insert(record.end(), extra.begin(), extra.end());
    Append(record, false);
}

int32 InstallJournal::NotePlaced(const std::string& path, const std::string& from)
{
    const bool occupied = Exists(path);
    JournalFile::Record record{"placed", path, occupied ? "1" : "0"};
    if (!from.empty())
        record.push_back(from);
    if (occupied || !MayDefer(path, from))
        return Note(record);
    // The folder is announced on the disk once; the moves into it after that need no
    // flush each, as undoing finds the run's entries there by their id.
    const std::string folder(BPath::ParentText(path));
    if (fAnnounced.count(folder) == 0) {
        struct stat folderStat;
        if (!StatOf(folder, &folderStat) || Note({"into", folder}) < 0)
            return -1;
        fAnnounced.emplace(folder, folderStat.st_dev);
    }
    int32 number = Append(record, false);
    if (number > 0)
        fChanges++;
    return number;
}

bool InstallJournal::MayDefer(const std::string& path, const std::string& from) const
{
    // Only a rename of an entry the run unpacked, and so marked with its id, into a real
    // folder on the same volume: a copy to another volume needs its record to be put
    // together again.
    if (from.empty() || fInstallFolder.empty() ||
        from.compare(0, fInstallFolder.size() + 1, Join(fInstallFolder, "")) != 0)
        return false;
    struct stat fromStat, folderStat;
    if (!StatOf(from, &fromStat))
        return false;
    const auto announced = fAnnounced.find(std::string(BPath::ParentText(path)));
    if (announced != fAnnounced.end())
        return fromStat.st_dev == announced->second;
    return StatOf(std::string(BPath::ParentText(path)), &folderStat) &&
           S_ISDIR(folderStat.st_mode) && fromStat.st_dev == folderStat.st_dev;
}

void InstallJournal::ConfirmPlaced(int32 number, const std::string& path)
{
    struct stat st;
    if (!StatOf(path, &st))
        return;
    Confirm(number, {std::to_string(st.st_dev), std::to_string(st.st_ino)});
}

std::string InstallJournal::KeepScriptCopy(const std::string& script)
{
    if (!fFile.IsOpen() || !Exists(script))
        return std::string();
    std::string folder = Join(fInstallFolder, kScriptCopies);
    create_directory(folder.c_str(), 0700);
    std::string copy = Join(folder, std::to_string(fNext));
    // Only a complete copy on the disk counts; a partial one goes again.
    if (TreeOps::Copy(script, copy) == B_OK && JournalFile::Flush(copy) == B_OK &&
        JournalFile::Flush(folder) == B_OK)
        return copy;
    TreeOps::Remove(copy);
    return std::string();
}

void InstallJournal::Finish()
{
    Note({"end"});
    fFile.Close();
}

InstallJournal::State InstallJournal::Read(const std::string& installFolder)
{
    return Parse(installFolder).state;
}

std::vector<std::string> InstallJournal::Undo(const std::string& installFolder, UndoMode mode,
                                              std::vector<std::string>* kept)
{
    Parsed parsed = Parse(installFolder);
    if (!parsed.state.exists)
        return std::vector<std::string>();
    sId = parsed.state.id;
    const bool run = mode == kUndoRun;
    // The journal's last write: what the run wrote is not newer than it.
    struct stat journalStat = {};
    TreeOps::Stat(Join(installFolder, kFileName), &journalStat);
    RunUndo undo(installFolder, parsed.state.id, journalStat.st_mtim, kept);
    const std::set<std::string> restored = RestoredPlaces(parsed.records);
    // First, so that the places of originals coming back are free.
    if (run)
        ClearUnrecorded(parsed, undo, restored);
    RecordUndo records(installFolder, parsed.state.tag, run, undo, restored);
    for (size_t number = parsed.records.size(); number-- > 0;)
        records.Undo(parsed.records[number], parsed.confirmed.count(number) != 0);
    std::vector<std::string> failures = std::move(records.Failures());
    if (failures.empty())
        ClearInstallFolder(installFolder, parsed.state, run, undo);
    if (run && !records.TrashedInstallFolder().empty())
        RecordUndo::Restore(installFolder, records.TrashedInstallFolder());
    return failures;
}
