// The journal of one installation: every change the run makes outside its temporary
// folder is appended to a file in the installation folder before it is made, and
// confirmed after it, each record flushed to the disk (JournalFile). From it a run can
// be undone, whether it ended, failed, was stopped or was killed, and the deinstaller
// learns everything the installation placed.
//
// Records are flushed in groups: an intent whose change could not be undone without it
// is on the disk before the change is made; an unpacking into the installation folder and
// a move into an announced folder ("into") may be lost to a power cut, as undoing finds
// the run's entries there by their installation id.
//
// Records (fields after the kind): "begin" product, version, tag, installation id;
// "trashed" original path, Trash path; "folder" path (made by the run); "placed" path,
// whether something stood there ("1"/"0"), and the path it is moved from, if any; "link"
// path, target, occupied; "aside" original, new name; "saved" original, saved path;
// "script" script path, section tag, whether the script existed, copy of the script
// before the edit; "unpack" path (an item unpacked into the installation folder under a
// working name, confirmed once its entries carry the run's id and it took its name), the
// item's name there; "into" folder (entries may be moved into it from here on under
// records not yet flushed); "end". A confirmation
// "ok" names the record's number (0 for the first) and, for "placed", the device and
// node of what was placed.
//
// Worker thread while installing; Undo and Read from any one thread at a time.
#pragma once

#include "HostTypes.h"
#include "JournalFile.h"

#include <map>
#include <string>
#include <vector>

class InstallJournal
{
public:
    // The journal's file name inside the installation folder.
    static constexpr const char* kFileName = ".velquor-journal";
    // The attribute naming the installation (its id) beside the "InstallBy" tag: a tag
    // counts as an installation's own only while both match.
    static constexpr const char* kInstallationAttribute = "InstallId";
    // Whether the entry at path carries tag and, when id is not empty, that installation
    // id (links as themselves).
    static bool IsTaggedBy(const std::string& path, const std::string& tag, const std::string& id);
    // The folder beside it holding copies of edited scripts.
    static constexpr const char* kScriptCopies = ".velquor-scripts";

    // Opens a new journal in installFolder and writes "begin".
    status_t Begin(const std::string& installFolder, const std::string& product,
                   const std::string& version, const std::string& tag, const std::string& id);
    bool IsOpen() const { return fFile.IsOpen(); }
    // Whether the "begin" record reached the journal.
    bool HasBegun() const { return fNext > 0; }
    // Whether a change outside the installation folder has been noted since Begin.
    bool HasChanges() const { return fChanges > 0; }

    // Appends an intent, flushed to the disk before the change it announces is made (but
    // for "unpack", which undoing needs not); its number, for Confirm (-1 when nothing is
    // journalled).
    int32 Note(const JournalFile::Record& record);
    // Confirms intent number; extra fields are appended to the confirmation. Not flushed:
    // after a power cut an intent may lack its confirmation, which undoing takes as
    // "perhaps made" and checks against the disk.
    void Confirm(int32 number, const std::vector<std::string>& extra = {});
    // Notes an entry placed at path (before it is placed), then confirms it with the
    // node that arrived. A move of the run's own entry from the same volume into a free
    // place of an announced folder is not flushed on its own.
    int32 NotePlaced(const std::string& path, const std::string& from = std::string());
    void ConfirmPlaced(int32 number, const std::string& path);
    // Copies the script before it is edited, flushed to the disk; the copy's path, to be
    // noted, or empty when no complete copy could be made.
    std::string KeepScriptCopy(const std::string& script);
    // Writes "end" and closes the journal.
    void Finish();
    void Close() { fFile.Close(); }

    // What a journal says about its installation.
    struct State {
        bool exists = false;
        bool finished = false;
        std::string product;
        std::string version;
        std::string tag;
        std::string id;
        std::vector<std::string> placed;                           // placed entries and links
        std::vector<std::string> folders;                          // folders the run made
        std::vector<std::pair<std::string, std::string>> restores; // (kept at, original)
        std::vector<std::string> announced; // folders "into" names
    };
    static State Read(const std::string& installFolder);

    enum UndoMode {
        // Undo a run: what it placed goes (its own nodes, or what carries its tag), the
        // scripts get their copies back, the installation folder goes.
        kUndoRun,
        // Remove an earlier, finished installation as its deinstaller would: only what
        // still carries its tag; its script sections are removed; the folder stays.
        kRemoveInstallation,
    };
    // Carries the journal of installFolder back. Failures are in words; the journal
    // stays (unfinished) when anything failed, so that undoing can be tried again.
    // Undoing a run removes only the entries it placed as it placed them: kept (may be
    // null) names, in words, every entry of the user's that was kept, in place or in the
    // installation's "Saved Files" when its place was needed.
    static std::vector<std::string> Undo(const std::string& installFolder, UndoMode mode,
                                         std::vector<std::string>* kept = nullptr);

private:
    int32 Append(const JournalFile::Record& record, bool flush);
    // Whether a move from from to path may go under a record not yet flushed.
    bool MayDefer(const std::string& path, const std::string& from) const;

    JournalFile fFile;
    std::string fInstallFolder;
    int32 fNext = 0;
    int32 fChanges = 0;
    // Folders an "into" record on the disk names, with their volumes.
    std::map<std::string, dev_t> fAnnounced;
};
