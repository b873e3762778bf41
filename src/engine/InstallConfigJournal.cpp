// The run's journal: what an earlier run left in the installation folder is settled
// first, every change outside that folder is noted before it is made, and a stopped run
// is carried back or kept from it.
#include "InstallConfig.h"

#include "BootHooks.h"
#include "Configuration.h"
#include "InstallRun.h"
#include "LibAlert.h"
#include "TreeOps.h"

#include <cstdio>
#include <string>
#include <vector>

bool InstallConfig::BeginJournal(InstallRun* run)
{
    // From here on every change outside the installation folder is journalled first.
    fJournalFolder = run->installFolder;
    fInstallationId = NewInstallationId();
    run->tag = DeinstallTag();
    status_t status = fJournal.Begin(run->installFolder, GetString(config::kAppName),
                                     GetString(config::kVersion), run->tag, fInstallationId);
    if (status == B_OK && fJournal.IsOpen() && fJournal.HasBegun())
        return true;
    // Without its journal nothing of the run could be undone: it changes nothing. The
    // installation folder it has just made goes again (it holds nothing else).
    fJournal.Close();
    std::vector<std::string> names;
    if (TreeOps::List(run->installFolder, &names) == B_OK &&
        (names.empty() || (names.size() == 1 && names[0] == InstallJournal::kFileName)))
        TreeOps::Remove(run->installFolder);
    fJournalFolder.clear();
    fLock.Unlock();
    LibError("Unable to write the installation's journal in '%s' (%s). Nothing was installed.",
             run->installFolder.c_str(),
             StatusText(status != B_OK ? status : B_DEVICE_FULL).c_str());
    return false;
}

void InstallConfig::FinishJournal()
{
    // A run that failed keeps what it replaced until it is undone or kept.
    if (fFailures.empty())
        DropReplaced();
    fJournal.Finish();
    fLock.Unlock();
}

bool InstallConfig::SettleEarlierInstallation(const std::string& installFolder)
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
        UpdateStatus("Undoing the interrupted installation of %s...", product.c_str());
        fRunNotes.push_back("Undid the interrupted installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kUndoRun, &kept);
    } else if (earlier.product == GetString(config::kAppName)) {
        // An upgrade or a reinstall: the earlier installation is removed as its
        // deinstaller would, restoring what it saved.
        UpdateStatus("Removing the earlier installation of %s...", product.c_str());
        fRunNotes.push_back("Removed the earlier installation of " + product + ".");
        failures = InstallJournal::Undo(installFolder, InstallJournal::kRemoveInstallation, &kept);
    }
    // The user's entries that were kept are named on the terminal and in the log.
    for (const std::string& note : kept) {
        printf("%s\n", note.c_str());
        fRunNotes.push_back(note);
    }
    fflush(stdout);
    for (const std::string& failure : failures) {
        fprintf(stderr, "%s\n", failure.c_str());
        fRunNotes.push_back(failure);
    }
    return failures.empty();
}

std::vector<std::string> InstallConfig::UndoLastRun()
{
    std::vector<std::string> failures;
    if (fJournalFolder.empty())
        return failures;
    CloseLog();
    fJournal.Close();
    std::vector<std::string> kept;
    failures = InstallJournal::Undo(fJournalFolder, InstallJournal::kUndoRun, &kept);
    for (const std::string& note : kept)
        printf("%s\n", note.c_str());
    fflush(stdout);
    // The destination the run made goes too, when the undo left it empty.
    std::vector<std::string> names;
    for (const std::string& folder : fMadeDestination) {
        if (failures.empty() && TreeOps::List(folder, &names) == B_OK && names.empty())
            TreeOps::RemoveEntry(folder);
    }
    fMadeDestination.clear();
    fJournalFolder.clear();
    fLock.Unlock();
    return failures;
}

void InstallConfig::KeepLastRun()
{
    DropReplaced();
    fJournal.Close();
    fLock.Unlock();
}

void InstallConfig::EditScript(const char* fileName, const char* tag, const char* contents)
{
    std::string script = fileName != nullptr ? BootScriptPath(fileName) : std::string();
    if (script.empty())
        return;
    // A script is edited only once the journal holds a complete copy of it, flushed to the
    // disk, so that undoing always has the script as it was (on a full disk it stays
    // unedited, and that is a failure the completion names).
    const std::string leaf = script.substr(script.find_last_of('/') + 1);
    auto refuse = [&](const char* why) {
        Log("\tCould not edit %s: %s\n", script.c_str(), why);
        NoteFailure(leaf + " (not edited: " + why + ")");
    };
    if (!fJournal.IsOpen()) {
        refuse("the installation has no journal");
        return;
    }
    // The folders the edit may make, for the script and for its login hook, are
    // journalled before they are made, outermost first.
    for (std::string folder : {script, BootHooks::HookPath(script)}) {
        std::vector<std::string> missing;
        for (folder = folder.substr(0, folder.find_last_of('/'));
             !folder.empty() && !TreeOps::Exists(folder);
             folder = folder.substr(0, folder.find_last_of('/')))
            missing.push_back(folder);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (fJournal.Note({"folder", *it}) < 0) {
                refuse("its journal could not be written");
                return;
            }
        }
    }
    bool existed = TreeOps::Exists(script);
    std::string copy = existed ? fJournal.KeepScriptCopy(script) : std::string();
    if (existed && copy.empty()) {
        refuse("no copy of it could be kept");
        return;
    }
    int32 record =
        fJournal.Note({"script", script, tag != nullptr ? tag : "", existed ? "1" : "0", copy});
    if (record < 0) {
        refuse("its journal could not be written");
        return;
    }
    // The user's login files that get the script's hook are kept the same way, so that
    // undoing gives them back byte for byte (they carry no section tag of their own).
    std::vector<int32> hooks;
    for (const std::string& file : contents != nullptr ? BootHooks::EditedFiles(script)
                                                       : std::vector<std::string>()) {
        bool there = TreeOps::Exists(file);
        std::string kept = there ? fJournal.KeepScriptCopy(file) : std::string();
        int32 noted = there && kept.empty()
                          ? -1
                          : fJournal.Note({"script", file, "", there ? "1" : "0", kept});
        if (noted < 0) {
            refuse("no copy of the login files could be kept");
            fJournal.Confirm(record);
            return;
        }
        hooks.push_back(noted);
    }
    if (!EditScriptFile(fileName, tag, contents, &fCreated)) {
        Log("\tCould not complete the edit of %s\n", script.c_str());
        NoteFailure(leaf + " (its edit could not be completed)");
    }
    fJournal.Confirm(record);
    for (int32 hook : hooks)
        fJournal.Confirm(hook);
}

bool InstallConfig::RemoveReplaced(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (fJournal.IsOpen() && slash != std::string::npos) {
        std::string aside = path.substr(0, slash + 1) + "." + path.substr(slash + 1) +
                            ".velquor-replaced-" + std::to_string(fReplacedAside.size());
        int32 record = fJournal.Note({"aside", path, aside});
        if (TreeOps::Rename(path, aside) == B_OK) {
            fJournal.Confirm(record);
            fReplacedAside.push_back(aside);
            return true;
        }
    }
    return TreeOps::Remove(path) == B_OK;
}

void InstallConfig::DropReplaced()
{
    for (const std::string& aside : fReplacedAside)
        TreeOps::Remove(aside);
    fReplacedAside.clear();
}

void InstallConfig::MarkOwn(const std::string& path)
{
    if (!fInstallationId.empty())
        TreeOps::Tag(path, {{InstallJournal::kInstallationAttribute, fInstallationId}}, nullptr);
}

std::string InstallConfig::NewInstallationId()
{
    return JournalFile::UniqueId();
}
