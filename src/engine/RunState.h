// RunState: what one installation settles in its first steps and gathers on its way,
// which every later step reads: where it installs, the conflict answers it remembers, the
// folders it made and what could not be placed. Owned by InstallRun, reset at the start of
// every run, touched by the worker only while the run goes on.
#pragma once

#include "Directory.h"
#include "FolderLock.h"
#include "Message.h"
#include "Volume.h"

#include <string>
#include <vector>

// Results of a run, the "status" of 'LThC'.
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

// Results of the requirements check.
enum requirements_result : int32 {
    kRequirementsMet = 0,
    kRequirementsWarned = 1,  // something suggested is missing; the user went on
    kRequirementsNoSpace = 2, // not enough disk space; the user has been told
    kRequirementsAbort = 3,   // required memory missing, or the user chose "Abort"
};

// How a front end wants the next run to behave; set before Go.
struct InstallOptions {
    // Wait for another installation into the same destination to end instead of stopping
    // with an alert.
    bool waitForLock = false;
    // The end of a run may start a file manager on the installation folder (the window's
    // runs); otherwise the folder's path is told.
    bool mayOpenFolder = true;
    // The licence was accepted from the command line; the log says so.
    bool licenseAccepted = false;
};

// Whether to ask again, and the last answer, for one kind of conflict.
struct ConflictAnswers {
    bool askAgain = true;
    bool lastAnswer = true;
};

struct RunState {
    // The volume of the destination folder, named in the log.
    BVolume volume;
    // The destination folder, as a path and open.
    std::string destination;
    BDirectory destinationFolder;
    // The installation folder made inside the destination.
    std::string installFolder;
    // The folder replaced entries are saved in; empty when they are not saved.
    bool saveReplaced = false;
    std::string savedFiles;
    // The configuration's custom folders, taken once and shared by every lookup.
    BMessage customFolders;
    // The deinstall tag written on every removable entry.
    std::string tag;
    // The run's installation id, written beside every tag (empty outside a run).
    std::string installationId;
    // Conflicts of items and of links are answered apart.
    ConflictAnswers itemAnswers;
    ConflictAnswers linkAnswers;
    // Entries that could not be placed, in order.
    std::vector<std::string> failures;
    // Notes from the start of the run (an earlier installation undone or removed).
    std::vector<std::string> notes;
    // Where the earlier installation folder of the name went in the Trash, if it did:
    // the journal records it, so that undoing the run brings it back.
    std::string trashedFolder;
    // Folders the run created for destinations and links (deepest first per creation),
    // which the deinstaller removes again when they are empty.
    std::vector<std::string> created;
    // The default folder (and its parents) the run made for its destination, deepest first.
    std::vector<std::string> madeDestination;
    // Holds the destination against other installations for the whole run.
    FolderLock lock;

    void NoteFailure(const std::string& what) { failures.push_back(what); }
    // Forgets everything of the last run and releases its destination.
    void Reset();

    // folder and leaf joined by exactly one separator.
    static std::string Join(const std::string& folder, const std::string& leaf)
    {
        if (!folder.empty() && folder.back() == '/')
            return folder + leaf;
        return folder + "/" + leaf;
    }
};
