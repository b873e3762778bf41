#include "InstallJournal.h"

#include "BootHooks.h"
#include "BootScript.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "HostTypes.h"
#include "Node.h"
#include "SymLink.h"
#include "Trash.h"
#include "TreeOps.h"

#include <algorithm>
#include <cstdlib>
#include <map>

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

// Removes what under path still carries tag, deepest first; a folder goes only when
// nothing else is left in it.
void RemoveTagged(const std::string& path, const std::string& tag)
{
    struct stat st;
    if (!StatOf(path, &st))
        return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& child : Children(path))
            RemoveTagged(child, tag);
        if (HasTag(path, tag) && Children(path).empty())
            TreeOps::RemoveEntry(path);
        return;
    }
    if (HasTag(path, tag))
        TreeOps::RemoveEntry(path);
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
        }
    }
    return parsed;
}

} // namespace

bool InstallJournal::IsTaggedBy(const std::string& path, const std::string& tag,
                                const std::string& id)
{
    if (tag.empty())
        return false;
    BNode node(path.c_str());
    std::string value;
    if (node.InitCheck() != B_OK ||
        node.ReadAttrString(config::kDeinstallAttribute, &value) != B_OK || value != tag)
        return false;
    return id.empty() ||
           (node.ReadAttrString(kInstallationAttribute, &value) == B_OK && value == id);
}

status_t InstallJournal::Begin(const std::string& installFolder, const std::string& product,
                               const std::string& version, const std::string& tag,
                               const std::string& id)
{
    fInstallFolder = installFolder;
    fNext = 0;
    fChanges = 0;
    status_t status = fFile.Open(Join(installFolder, kFileName));
    if (status != B_OK)
        return status;
    Note({"begin", product, version, tag, id});
    return B_OK;
}

int32 InstallJournal::Note(const JournalFile::Record& record)
{
    int32 number = Append(record, true);
    if (number > 0 && !record.empty() && record[0] != "end")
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

int32 InstallJournal::NotePlaced(const std::string& path)
{
    return Note({"placed", path, Exists(path) ? "1" : "0"});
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

std::vector<std::string> InstallJournal::Undo(const std::string& installFolder, UndoMode mode)
{
    Parsed parsed = Parse(installFolder);
    std::vector<std::string> failures;
    if (!parsed.state.exists)
        return failures;
    const std::string& tag = parsed.state.tag;
    sId = parsed.state.id;
    const bool run = mode == kUndoRun;

    for (size_t number = parsed.records.size(); number-- > 0;) {
        const JournalFile::Record& record = parsed.records[number];
        const std::string& kind = record[0];
        auto confirmation = parsed.confirmed.find(number);
        bool confirmed = confirmation != parsed.confirmed.end();

        if (kind == "placed" && record.size() >= 3) {
            const std::string& path = record[1];
            struct stat st;
            if (!StatOf(path, &st))
                continue;
            // Its own node, or anything at a place that was free before, is the run's.
            bool own = confirmed && confirmation->second.size() >= 4 &&
                       confirmation->second[2] == std::to_string(st.st_dev) &&
                       confirmation->second[3] == std::to_string(st.st_ino);
            if (run && (own || record[2] == "0"))
                TreeOps::Remove(path);
            else
                RemoveTagged(path, tag);
        } else if (kind == "link" && record.size() >= 4) {
            const std::string& path = record[1];
            struct stat st;
            if (!StatOf(path, &st) || !S_ISLNK(st.st_mode))
                continue;
            // Only the link this run made: the same target, and its tag or a free place.
            BSymLink link(path.c_str());
            std::string target;
            if (link.InitCheck() != B_OK || link.ReadLink(&target) != B_OK || target != record[2])
                continue;
            if (HasTag(path, tag) || (run && record[3] == "0"))
                TreeOps::Remove(path);
        } else if (kind == "aside" && record.size() >= 3) {
            const std::string& original = record[1];
            const std::string& renamed = record[2];
            if (!Exists(renamed) || (Exists(original) && !run))
                continue;
            if (Exists(original)) {
                failures.push_back("Could not put \"" + renamed + "\" back to \"" + original +
                                   "\": another entry stands there");
                continue;
            }
            status_t status = TreeOps::Rename(renamed, original);
            if (status != B_OK)
                failures.push_back("Could not put \"" + renamed + "\" back to \"" + original +
                                   "\": " + StatusText(status));
        } else if (kind == "saved" && record.size() >= 3) {
            const std::string& original = record[1];
            const std::string& saved = record[2];
            if (!Exists(saved))
                continue;
            if (Exists(original)) {
                failures.push_back("Could not restore \"" + saved + "\" to \"" + original +
                                   "\": another entry stands there");
                continue;
            }
            status_t status = TreeOps::Move(saved, original);
            if (status != B_OK)
                failures.push_back("Could not restore \"" + saved + "\" to \"" + original +
                                   "\": " + StatusText(status));
        } else if (kind == "folder" && record.size() >= 2) {
            const std::string& folder = record[1];
            if (folder == installFolder || !Exists(folder))
                continue;
            if (Children(folder).empty())
                TreeOps::RemoveEntry(folder);
        } else if (kind == "script" && record.size() >= 5) {
            const std::string& script = record[1];
            const std::string& sectionTag = record[2];
            const std::string& copy = record[4];
            if (!run) {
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
                    failures.push_back("Could not restore the script \"" + script +
                                       "\": " + StatusText(status));
            }
            // A script left without sections is no longer run at login.
            if (!BootHooks::RemoveUnused(script))
                failures.push_back("Could not remove what runs \"" + script + "\" at login");
        } else if (kind == "trashed" && record.size() >= 3 && run) {
            const std::string& original = record[1];
            const std::string& trashed = record[2];
            if (!Exists(trashed) || Exists(original))
                continue;
            if (TreeOps::Move(trashed, original) == B_OK) {
                size_t slash = trashed.rfind('/');
                Trash::RemoveInfo(trashed.substr(slash + 1).c_str());
            }
        }
    }

    if (run && failures.empty()) {
        // Everything left in the installation folder is the run's own.
        status_t status = TreeOps::Remove(installFolder);
        if (status != B_OK)
            failures.push_back("Could not remove \"" + installFolder + "\": " + StatusText(status));
    } else if (!run && failures.empty()) {
        // As its deinstaller would: its tagged entries, its log, itself and its records
        // go, and the folder when nothing else is left in it.
        for (const std::string& child : Children(installFolder))
            RemoveTagged(child, tag);
        std::string deinstaller =
            parsed.state.product + " " + parsed.state.version + " Deinstaller";
        std::replace(deinstaller.begin(), deinstaller.end(), '/', '-');
        for (const char* leaf : {kScriptCopies, "Log", deinstaller.c_str(), kFileName})
            TreeOps::Remove(Join(installFolder, leaf));
        std::string savedFiles = Join(installFolder, "Saved Files");
        if (Children(savedFiles).empty())
            TreeOps::Remove(savedFiles);
        if (Children(installFolder).empty())
            TreeOps::Remove(installFolder);
    }
    return failures;
}
