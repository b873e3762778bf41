// InstallConfig: the installation engine. The object is at once the installer
// configuration (its BMessage base, filled by unflattening the configuration resource)
// and the worker that installs it (its LibThread base runs Action on the thread
// "install"). The window owns it by value, fills and marks the configuration and sets
// the destination before Go, and reads the restart flag only after 'LThC'; the worker
// is the only one to touch the object in between. The engine asks the user only through
// the alert and replace-prompt seams of the platform layer.
#pragma once

#include "BootScript.h"
#include "EntryRef.h"
#include "FolderLock.h"
#include "InstallJournal.h"
#include "LibThread.h"
#include "Message.h"
#include "Sha256.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class BVolume;
struct InstallRun;

constexpr uint32 kStatusMessage = FourCC("isud");
// Fields of 'isud' beyond "message" while an item is unpacked: how many of the item
// archive's bytes have been read (int64), out of how many (int64).
constexpr const char* kStatusBytesDone = "bytes_done";
constexpr const char* kStatusBytesTotal = "bytes_total";

// The text a front end shows for an 'isud' message: its "message", followed by the
// percentage done (" 42%") when it reports progress in bytes.
std::string StatusLineText(const BMessage& message);

// Results of Action, the "status" of 'LThC'.
enum install_result : int32 {
    kInstallDone = 0,        // ran to its end, or the requirements check ended it (3)
    kInstallNoFolder = 1,    // destination or installation folder unusable
    kInstallDamaged = 2,     // the package is damaged; nothing was changed (or all undone)
    kInstallNoDiskSpace = 3, // not enough disk space; choose another destination
    kInstallIncomplete = 4,  // ran to its end, but some items were not placed
};

// The stop alert for a damaged package: what is damaged, in words.
constexpr const char* kDamagedText =
    "The installer is damaged: %s. Nothing was installed; get the installer again from its "
    "publisher.";

// Results of CheckSystemResources.
enum requirements_result : int32 {
    kRequirementsMet = 0,
    kRequirementsWarned = 1,  // something suggested is missing; the user went on
    kRequirementsNoSpace = 2, // not enough disk space; the user has been told
    kRequirementsAbort = 3,   // required memory missing, or the user chose "Abort"
};

class InstallConfig : public BMessage, public LibThread
{
public:
    InstallConfig();
    ~InstallConfig() override;

    // The install procedure; runs on the worker thread.
    int32 Action() override;

    // Sends 'isud' with the printf-formatted text (at most 99 bytes, cut at a character
    // boundary) when a messenger is set. A worker checkpoint.
    void UpdateStatus(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Sends 'isud' with the last status text and the progress in bytes, when a messenger
    // is set and the whole percentage changed since the last report of this text (so a
    // large item sends about a hundred). A worker checkpoint.
    void UpdateProgress(uint64 done, uint64 total);
    // Appends printf-formatted text to the open log (flushed at once, so a stopped run
    // leaves its log as far as it got); nothing when no log is open.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Opens (truncating) the log at path when opt_log is true.
    void OpenLog(const char* path);
    void CloseLog();
    bool IsLogOpen() const { return fLogFile != nullptr; }
    // A file the log is written to as well, whether or not opt_log is on (set before Go;
    // empty: none). It is opened with the log and truncated.
    void SetExtraLog(const std::string& path) { fExtraLogPath = path; }
    // Whether the licence was accepted from the command line; the log says so.
    void SetLicenseAccepted(bool accepted) { fLicenseAccepted = accepted; }

    // LibThread's state line, then every install item.
    void PrintToStream() const override;

    // Destination folder: the parent of the installation folder, held as its absolute
    // path. The window sets it from the entry the user chose; the command line from its
    // argument, made absolute with the links of its folder part resolved.
    void SetDestination(const entry_ref& destination) { fDestinationPath = destination.Path(); }
    void SetDestination(const std::string& path);
    // The destination as an entry, for the file panel (empty when none is set).
    entry_ref Destination() const;
    const std::string& DestinationPath() const { return fDestinationPath; }
    // The volume that holds the destination folder itself (its nearest existing parent's
    // when the folder does not exist yet).
    BVolume DestinationVolume() const;

    bool RestartRequested() const { return fRestartRequested; }
    // Whether the last run was ended by the requirements check (required memory missing, or
    // "Abort" chosen); Action then answers kInstallDone with nothing installed.
    bool StoppedByRequirements() const { return fStoppedByRequirements; }
    // What of the package was found damaged by the last run (Action then answered
    // kInstallDamaged), empty when nothing was.
    const std::string& DamagedPackage() const { return fDamaged; }

    // Install items by leaf name (the first item of that name). GetFileSize answers the
    // size clamped to 32 bits; GetItemSize the true size (see config::ItemSize).
    int32 GetFileSize(const char* leaf) const;
    int64 GetItemSize(const char* leaf) const;
    void MarkInstallFile(const char* leaf, bool install);
    bool MatchType(const char* type, const char* leaf) const;

    // Resolves a destination keyword (custom folder first, then a standard folder) to a
    // folder path, creating it; false (result emptied) when the keyword names no folder.
    // savedFiles is where a custom folder that replaces an existing one saves it (empty:
    // not saved).
    bool GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                    const std::string& savedFiles, std::string* result);
    bool DoesDestinationExist() const;

    // Settles a conflict at destFolder with the incoming entry's name by the policy;
    // true when the caller may place the incoming entry. savedFiles is the folder replaced
    // entries are saved in (empty: none usable).
    bool ReplaceControl(const std::string& destFolder, const std::string& incoming,
                        const char* policy, bool* askAgain, bool* lastAnswer,
                        const std::string& savedFiles);

    // Writes the "InstallBy" tag on the entry at path (a link as itself), and on
    // everything inside a folder.
    void AddDeinstallTag(const char* path, const char* tag);
    // Places and configures the deinstaller inside the installation folder, taking its
    // archive from the installer at installerPath (null: the running program). Starts the
    // run's deinstaller records afresh. A package built without one (no deinstaller size
    // recorded, no archive) places none and notes no failure.
    void MakeDeinstaller(const char* installFolder, const char* installerPath = nullptr);
    // Rewrites the deinstaller's configuration with the run's records: every tagged entry,
    // every saved entry with its original place, the installation folder and the tag.
    // Nothing when no deinstaller was placed in this run.
    void FinishDeinstaller();
    // The deinstall tag of this configuration.
    std::string DeinstallTag() const;

    int32 CheckSystemResources();
    // The bytes an installation of the items selected (by index of install_file) writes
    // on the destination's volume, counted once: each item at the larger of its recorded
    // size and what the entries its archive's directory declares take on the disk (whole
    // blocks), the deinstaller once with its
    // configuration and its records (a path per entry placed), the journal, the log and
    // copies of the boot scripts it edits. The window shows this figure and the
    // requirements check measures the volume against it, so a run that passed the check
    // has the room it needs.
    int64 RequiredBytes(const std::vector<bool>& selected) const;
    // RequiredBytes of the items marked install_to_system.
    int64 RequiredBytes() const;

    // The start-up folder section's shell text for the folder (quoted when the shell would
    // otherwise split or expand it); no final newline.
    std::string BuildStartupString(const char* folder) const;

    void AutoLaunch();

    // Waits for another installation into the same destination to end instead of
    // stopping with an alert (set before Go).
    void SetWaitForLock(bool wait) { fWaitForLock = wait; }
    // Whether the end of a run may start a file manager on the installation folder (the
    // window's runs); otherwise the folder's path is told. Set before Go.
    void SetMayOpenFolder(bool may) { fMayOpenFolder = may; }
    // Whether the last run left a journal that UndoLastRun can carry back (at least its
    // installation folder), and whether it changed anything outside that folder.
    bool CanUndo() const { return !fJournalFolder.empty(); }
    bool ChangedOutside() const { return CanUndo() && fJournal.HasChanges(); }
    // Carries the last run back from its journal: removes what it placed, puts renamed
    // and saved entries back, restores edited scripts and removes the folders it made.
    // Only after the worker has ended. The failures, in words (empty when all went well).
    std::vector<std::string> UndoLastRun();
    // Keeps what the last run did; releases the destination.
    void KeepLastRun();
    // Whether the last run's work is done and its journal closed as finished: only the
    // completion messages remain, and a stop from then on undoes nothing. Any thread.
    bool HasFinished() const { return fFinished.load(); }
    // Notes from the start of the last run (an earlier installation undone or removed).
    const std::vector<std::string>& RunNotes() const { return fRunNotes; }

    // Entries that could not be placed in the last run, in order (empty when all went well).
    const std::vector<std::string>& Failures() const { return fFailures; }

    // Appends the log's header sections (banner to "Installation Started").
    void LogHeader(const BVolume& volume, const char* installFolder, const char* savedFiles);
    // The log's "date time" text for now.
    static std::string LogDateTime();

    // The icon files a desktop entry for the item (leaf) in the applications folder would
    // bring, as far as the package knows them (the placed program's own icons are read
    // only once it is placed, from placed).
    std::vector<std::string> IconPaths(const BMessage& item, const char* leaf,
                                       const std::string& applications,
                                       const std::string& placed) const;

    // Whether folder is one of the XDG applications folders (the user's, the system's or
    // the local system's), where links are written as desktop entries.
    static bool IsApplicationsFolder(const std::string& folder);

private:
    // The steps of Action, in their order. A step that answers false has ended the run
    // (its alert shown); the others always let the run go on.
    void ResetRun();
    // Sends the first status and runs the requirements check; false with the run's
    // result when the check ends it.
    bool MeetsRequirements(int32* result);
    // Checks the package's digest manifest and signature and the digest of every selected
    // item's archive and of the deinstaller before anything is changed; keeps the digests
    // for the unpacking to check again. False, after the stop alert naming what is
    // damaged, when anything is.
    bool CheckPackage();
    // The digest an archive resource must have, or null when the package has no manifest.
    const Sha256::Digest* ExpectedDigest(int32 id) const;
    // Notes an archive whose digest did not match while it was unpacked.
    void NoteDamaged(const std::string& what);
    // Whether the installer's file is still as it was when CheckPackage hashed it.
    bool PackageUnchanged() const;
    // The digest the item being placed brought for the file at path, if any.
    struct TaggedDigest;
    TaggedDigest ItemFileDigest(const std::string& path) const;
    // Finds the destination's volume and opens the destination folder, making the
    // package's default folder when that is the missing destination.
    bool OpenDestination(InstallRun* run);
    // Holds the destination against other installations for the whole run.
    bool LockDestination(const InstallRun& run);
    // Settles an earlier installation of the same name and makes the installation folder.
    bool MakeInstallationFolder(InstallRun* run);
    // Opens the run's journal in the installation folder and builds the deinstall tag;
    // false (alert shown, the new folder removed, nothing changed) when no journal could
    // be written.
    bool BeginJournal(InstallRun* run);
    void MakeSavedFilesFolder(InstallRun* run);
    // Opens the log and writes its header and the notes of the run's start.
    void StartLog(const InstallRun& run);
    void CreateDeinstaller(const InstallRun& run);
    void TakeCustomFolders(InstallRun* run);
    void MakeStartupFolder(InstallRun* run);
    // Installs every selected item, then stores each one's final place in the
    // configuration.
    void InstallItems(InstallRun* run);
    // The package's own sections of the boot scripts.
    void EditBootScripts();
    // Closes the journal as finished and releases the destination.
    void FinishJournal();
    // Writes the log's last line and closes it; whether a log was written.
    bool EndLog(const InstallRun& run);
    void ShowCompletion(bool logged);
    void ShowInstallationFolder(const InstallRun& run);

    // The item loop's steps for the selected item at index of instructions.
    void InstallItem(InstallRun* run, BMessage* instructions, int32 index, BMessage* item);
    // Unpacks the item's archive to placed; false when nothing arrived. With tags, every
    // entry gets them (and its file type) while it is written, and fItemMade lists them.
    bool ExtractItem(int32 index, const char* leaf, const std::string& placed,
                     const std::vector<std::pair<std::string, std::string>>* tags = nullptr);
    // Gives the entry at placed the item's recorded dates.
    void StampDates(const BMessage& item, const std::string& placed);
    // Moves the item from the installation folder to its destination, updating placed;
    // false when it could not be placed there (a failure noted). An item the user keeps
    // out of its destination stays where it is, which is no failure.
    bool PlaceItem(InstallRun* run, const BMessage& meta, const char* leaf, std::string* placed);
    // Tags the placed item for the deinstaller when it is removable; whether it is.
    bool TagItem(const InstallRun& run, const BMessage& meta, const std::string& placed);

    // What the item loop hands over to place an item's link.
    struct LinkRequest {
        const BMessage& item;
        const BMessage& meta;
        const std::string& placed;
        const char* leaf;
        const std::string& installFolder;
        const std::string& savedFiles;
        BMessage* customFolders;
        const BVolume* volume;
        bool* askAgain;
        bool* lastAnswer;
        bool deinstallable;
        const std::string& tag;
    };
    // Places the item's link as its "link" keyword asks (a desktop entry in an
    // applications folder, a symbolic link elsewhere), logs it and tags it.
    void PlaceLink(const LinkRequest& request);
    // Writes into folder the desktop entry for the placed item (named after leaf, with
    // ".desktop"; a packaged entry as it is). False when the entry could not be made.
    bool MakeDesktopEntry(const LinkRequest& request, const std::string& folder);
    // Exports the item's icons as PNG into the hicolor theme beside the applications
    // folder, adding the files written to icons.
    void ExportIcons(const LinkRequest& request, const std::string& applications,
                     std::vector<std::string>* icons);

    // Fills the installation folder into a desktop entry the package provides as the item
    // placed at placed (nothing for other items).
    void FillDesktopEntry(const std::string& placed, const std::string& installFolder);

    void NoteFailure(const std::string& what);
    // Marks the item at index of instructions as not placed in this run (never offered
    // for launch).
    void MarkUnplaced(BMessage* instructions, int32 index, BMessage* item);
    // Before the installation folder is made anew: undoes a killed run found there, or
    // removes an earlier installation of the same product.
    // Removes an entry the run replaces. While the run is journalled the entry is only
    // renamed aside beside itself, so that undoing puts it back; the run lets go of it
    // when it ends.
    bool RemoveReplaced(const std::string& path);
    // Removes the entries RemoveReplaced put aside.
    void DropReplaced();
    // The working name's prefix of an item being unpacked into the installation folder.
    static constexpr const char* kUnpackingPrefix = ".velquor-unpacking-";
    // Fills in and marks an unpacked item, then gives it its name; false when it cannot.
    bool TakeUnpacked(const std::string& unpacked, const std::string& placed);
    // Gives the entry at path, and everything below it, the run's id before it is placed:
    // undoing removes only entries that carry it.
    void MarkOwn(const std::string& path);
    // False when an interrupted run could not be undone completely.
    bool SettleEarlierInstallation(const std::string& installFolder);
    // EditScriptFile, journalled with a copy of the script as it was.
    void EditScript(const char* fileName, const char* tag, const char* contents);
    static std::string NewInstallationId();
    // Creates the folder at path with its missing parents, noting each one made.
    void MakeFolder(const std::string& path);
    // Moves the entry at path into savedFolder under a name free there and records it for
    // the deinstaller; false (nothing moved) when that could not be done.
    bool SaveExisting(const std::string& path, const std::string& savedFolder);
    // Renames the entry at path aside in its folder ("<leaf> copy", "<leaf> copy 1"...),
    // journalled; false when it could not.
    bool RenameAside(const std::string& path);

    FILE* fLogFile = nullptr;
    FILE* fExtraLogFile = nullptr;
    std::string fExtraLogPath;
    bool fLicenseAccepted = false;
    std::string fStatusText;   // the last status text sent
    int32 fStatusPercent = -1; // the last percentage sent with it, or -1
    std::string fDestinationPath;
    bool fRestartRequested = false;
    bool fStoppedByRequirements = false;
    std::vector<std::string> fFailures;
    std::map<int32, Sha256::Digest> fExpected;
    std::string fPackageIdentity; // the installer's file when checked, empty: unknown
    std::string fDamaged;
    // Entries tagged for the deinstaller during the run, and saved entries with the place
    // they came from, for the deinstaller's own records.
    std::vector<std::string> fTagged;
    // Beside fTagged (same index): the SHA-256 of a file as its archive unpacked it, when
    // known (hashed while it was written).
    struct TaggedDigest {
        Sha256::Digest digest{};
        bool known = false;
    };
    std::vector<TaggedDigest> fTaggedDigests;
    // The item being placed: its path and its files' digests by path below it, sorted.
    std::string fItemRoot;
    std::vector<std::pair<std::string, Sha256::Digest>> fItemFileDigests;
    // The item's entries, tagged while they were unpacked, by their path below it ("" for
    // the item itself); empty when the item is tagged by a walk after placing.
    std::vector<std::string> fItemMade;
    bool fItemTaggedAtUnpack = false;
    std::vector<std::pair<std::string, std::string>> fSaved;
    // Folders the run created for destinations and links (deepest first per creation),
    // which the deinstaller removes again when they are empty.
    std::vector<std::string> fCreated;
    std::vector<std::string> fReplacedAside; // entries the run replaced, until it ends
    std::string fDeinstallerPath;
    // The package carries no deinstaller, so none was placed (not a failure).
    bool fWithoutDeinstaller = false;
    // The run's journal, the installation folder it lies in (kept after a stop, for
    // UndoLastRun) and the lock on the destination.
    InstallJournal fJournal;
    std::string fJournalFolder;
    FolderLock fLock;
    bool fWaitForLock = false;
    bool fMayOpenFolder = true;
    // The run's installation id, written beside every tag (empty outside a run).
    std::string fInstallationId;
    std::vector<std::string> fRunNotes;
    std::atomic<bool> fFinished{false};
    // Entries placed that the package marked not removable, for the deinstaller's records.
    std::vector<std::string> fNotRemovable;
    // The default folder (and its parents) the run made for its destination, deepest first.
    std::vector<std::string> fMadeDestination;
    // What each item's archive declares, by item index, read once (see RequiredBytes).
    struct ArchiveFacts {
        bool known = false;
        uint64 declared = 0;
        uint64 allocated = 0;
        uint64 entries = 0;
        uint64 nameBytes = 0;
    };
    mutable std::map<int32, ArchiveFacts> fArchiveFacts;
    // Whether an item could not be unpacked for want of room (the later ones are skipped).
    bool fVolumeFull = false;
};
