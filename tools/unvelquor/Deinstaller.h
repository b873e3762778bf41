// Deinstaller: removes what one installation placed, as recorded in the deinstaller's
// own configuration, without following any symbolic link out of what was placed. Only
// entries still carrying the installation's "InstallBy" tag are removed; the others are
// kept. One thread; a value owning its configuration and plan.
#pragma once

#include "HostTypes.h"
#include "Message.h"
#include "PlanWalk.h"
#include "SupportDefs.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class Deinstaller
{
public:
    // A saved entry to move back to where it came from.
    struct Restore {
        std::string saved;
        std::string original;
    };

    Deinstaller();

    // Loads the configuration resource of the executable at path (null: the running
    // program). On failure the installer's configuration error text is on standard error.
    status_t Load(const char* executablePath = nullptr);
    // Takes the configuration as given (the loaded one, or one built by a caller).
    void SetConfiguration(const BMessage& configuration);

    // Builds the remove, keep and restore lists from the configuration and the disk.
    void Plan();
    const std::vector<std::string>& RemoveList() const { return fRemove; }
    const std::vector<std::string>& KeepList() const { return fKeep; }
    const std::vector<Restore>& RestoreList() const { return fRestore; }
    // Why the plan keeps the entry at path (one of KeepList): "not removable" (the
    // package marked it so), "original place taken" (a saved entry whose place holds
    // another), "holds other files" (a folder with entries that stay) or "changed since
    // installation" (it no longer carries the installation's tag).
    std::string KeepReason(const std::string& path) const;
    // "remove <path>", "keep <path>" and "restore <saved> -> <original>" lines.
    void PrintPlan(FILE* out) const;
    // Compares what the installation placed with what is there now: a "missing\tPATH"
    // or "changed\tPATH" line for each entry gone or each file whose SHA-256 differs from
    // the one recorded when it was placed, then a summary line. The number of such
    // entries (0: everything is as installed).
    size_t Verify(FILE* out) const;

    // Carries out the plan (Plan is called first when it has not been): removes the
    // entries, the boot-script sections and the installation folder, and moves saved
    // entries back when restore is true. Every entry not handled is reported on standard
    // error and listed in Failures. True when nothing failed.
    bool Run(bool restore);
    // As above, restoring the entries of RestoreList whose place in restoreEach is true.
    bool Run(const std::vector<bool>& restoreEach);
    const std::vector<std::string>& Failures() const { return fFailures; }
    // Beside RemoveList after Run: whether each entry was removed.
    const std::vector<bool>& Removed() const { return fRemoved; }

    // The installation folder the records name (empty when none).
    const std::string& InstallFolder() const { return fInstallFolder; }

    // The product's name and version, for messages.
    std::string ProductName() const;
    // The configuration taken by Load or SetConfiguration (product texts and image).
    const BMessage& Configuration() const { return fConfiguration; }

    // True for an absolute path without "." or ".." components.
    static bool IsAcceptablePath(const std::string& path);

private:
    void _Fail(const std::string& message);
    // path with the recorded installation folder's part replaced by the folder the
    // deinstaller stands in, when that folder was renamed.
    std::string _Here(const std::string& path) const;
    // Adds what the installation folder's journal records.
    void _ReadJournal();
    // The outermost acceptable recorded entries, each once; recorded gets them all.
    std::vector<std::string_view> _PlanRoots(std::unordered_set<std::string_view>* recorded);
    // Builds the restore list from the records and the journal.
    void _PlanRestores();
    void _RemovePlanned();
    // After a removal below root failed: which of its entries are gone, asked of the disk.
    void _RecheckRemoved(const std::string& root);
    void _RestoreSaved(const std::vector<bool>& restoreEach);

    BMessage fConfiguration;
    std::string fTag;
    std::string fInstallationId; // from the journal; empty for installations without one
    std::string fInstallFolder;
    std::vector<std::string> fRecorded;
    std::vector<std::string> fCreated;
    std::vector<std::string> fRemove;
    std::vector<std::string> fKeep;
    std::vector<Restore> fRestore;
    // Saved and renamed-aside entries the journal names.
    std::vector<Restore> fJournalRestores;
    // Folders an unfinished run's journal announced moves into.
    std::vector<std::string> fAnnounced;
    std::vector<std::string> fFailures;
    bool fPlanned = false;
    // Whether the installation finished writing its records.
    bool fRecordsComplete = true;
    // The installation folder's recorded path when the deinstaller stands in it under
    // another name; empty otherwise.
    std::string fMovedFrom;
    // What each entry of RemoveList was when planned (in the same order): a changed
    // entry is kept.
    std::vector<PlanWalk::Node> fPlannedNodes;
    std::vector<bool> fRemoved;
};
