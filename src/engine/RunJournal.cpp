// The run's journal: what an earlier run left in the installation folder is settled
// first, every change outside that folder is noted before it is made, and a stopped run
// is carried back or kept from it.
#include "RunJournal.h"

#include "Configuration.h"
#include "LibAlert.h"
#include "LibFile.h"
#include "RunOutput.h"
#include "RunState.h"
#include "TreeOps.h"

#include <cstdio>
#include <string>
#include <vector>

bool RunJournal::Begin()
{
    // From here on every change outside the installation folder is journalled first.
    RunState* run = &fState;
    fJournalFolder = run->installFolder;
    run->installationId = JournalFile::UniqueId();
    status_t status =
        fJournal.Begin(run->installFolder, fConfig.GetString(config::kAppName),
                       fConfig.GetString(config::kVersion), run->tag, run->installationId);
    if (status == B_OK && fJournal.IsOpen() && fJournal.HasBegun()) {
        // The earlier folder this run moved to the Trash comes back when the run is undone;
        // should this record be lost, the folder is still in the Trash, named in the notes.
        if (!run->trashedFolder.empty())
            fJournal.Note({"trashed", run->installFolder, run->trashedFolder});
        return true;
    }
    // Without its journal nothing of the run could be undone: it changes nothing. The
    // installation folder it has just made goes again (it holds nothing else).
    fJournal.Close();
    std::vector<std::string> names;
    if (TreeOps::List(run->installFolder, &names) == B_OK &&
        (names.empty() || (names.size() == 1 && names[0] == InstallJournal::kFileName)))
        TreeOps::Remove(run->installFolder);
    fJournalFolder.clear();
    fState.lock.Unlock();
    LibError("Unable to write the installation's journal in '%s' (%s). Nothing was installed.",
             run->installFolder.c_str(),
             StatusText(status != B_OK ? status : B_DEVICE_FULL).c_str());
    return false;
}

void RunJournal::Finish()
{
    fJournal.Finish();
    fState.lock.Unlock();
}

bool RunJournal::SettleEarlierInstallation(const std::string& installFolder)
{
    InstallJournal::State earlier = InstallJournal::Read(installFolder);
    if (!earlier.exists) {
        // A run killed between making its folder and opening its journal leaves the folder
        // empty: it holds nothing of the user's, so it goes instead of into the Trash.
        std::vector<std::string> names;
        if (TreeOps::List(installFolder, &names) == B_OK && names.empty())
            TreeOps::RemoveEntry(installFolder);
        return true;
    }
    std::vector<std::string> failures;
    std::vector<std::string> kept;
    std::string product = earlier.product + " " + earlier.version;
    if (!earlier.finished) {
        // A killed run: its changes go first, so that the user's originals are back in
        // place before anything is replaced again.
        fOutput.UpdateStatus("Undoing the interrupted installation of %s...", product.c_str());
        fState.notes.push_back("Undid the interrupted installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kUndoRun, &kept);
    } else if (earlier.product == fConfig.GetString(config::kAppName)) {
        // An upgrade or a reinstall: the earlier installation is removed as its
        // deinstaller would, restoring what it saved.
        fOutput.UpdateStatus("Removing the earlier installation of %s...", product.c_str());
        fState.notes.push_back("Removed the earlier installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kRemoveInstallation, &kept);
    }
    // The user's entries that were kept are named on the terminal and in the log.
    for (const std::string& note : kept) {
        printf("%s\n", note.c_str());
        fState.notes.push_back(note);
    }
    fflush(stdout);
    for (const std::string& failure : failures) {
        fprintf(stderr, "%s\n", failure.c_str());
        fState.notes.push_back(failure);
    }
    return failures.empty();
}

std::vector<std::string> RunJournal::UndoLastRun()
{
    std::vector<std::string> failures;
    if (fJournalFolder.empty())
        return failures;
    fOutput.CloseLog();
    fJournal.Close();
    std::vector<std::string> kept;
    failures = InstallJournal::Undo(fJournalFolder, InstallJournal::kUndoRun, &kept);
    for (const std::string& note : kept)
        printf("%s\n", note.c_str());
    fflush(stdout);
    // The destination the run made goes too, when the undo left it empty.
    std::vector<std::string> names;
    for (const std::string& folder : fState.madeDestination) {
        if (failures.empty() && TreeOps::List(folder, &names) == B_OK && names.empty())
            TreeOps::RemoveEntry(folder);
    }
    fState.madeDestination.clear();
    fJournalFolder.clear();
    fState.lock.Unlock();
    return failures;
}

void RunJournal::Keep()
{
    fJournal.Close();
    fState.lock.Unlock();
}

void RunJournal::MarkOwn(const std::string& path)
{
    if (!fState.installationId.empty())
        TreeOps::Tag(path, {{InstallJournal::kInstallationAttribute, fState.installationId}},
                     nullptr);
}

void RunJournal::MakeFolder(const std::string& path)
{
    // The folders that are missing, from the deepest up to the first that exists.
    std::vector<std::string> missing;
    std::string current = path;
    while (!current.empty() && current != "/" && !TreeOps::Exists(current)) {
        missing.push_back(current);
        size_t slash = current.find_last_of('/');
        if (slash == std::string::npos)
            break;
        current = slash == 0 ? "/" : current.substr(0, slash);
    }
    // Journalled before they are made, outermost first, so that undoing removes the
    // deepest first.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        fJournal.Note({"folder", *it});
    if (!Libmkdir(path.c_str()))
        return;
    for (const std::string& folder : missing) {
        if (TreeOps::Exists(folder))
            fState.created.push_back(folder);
    }
}

void RunJournal::Reset()
{
    fJournal.Close();
    fJournalFolder.clear();
}
