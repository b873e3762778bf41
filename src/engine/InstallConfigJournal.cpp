// The run's journal: what an earlier run left in the installation folder is settled
// first, every change outside that folder is noted before it is made, and a stopped run
// is carried back or kept from it.
#include "InstallConfig.h"

#include "BootHooks.h"
#include "Configuration.h"
#include "InstallRun.h"
#include "TreeOps.h"

#include <cstdio>
#include <string>
#include <vector>

void InstallConfig::BeginJournal(InstallRun* run)
{
    // From here on every change outside the installation folder is journalled first.
    fJournalFolder = run->installFolder;
    fInstallationId = NewInstallationId();
    run->tag = DeinstallTag();
    if (fJournal.Begin(run->installFolder, GetString(config::kAppName), GetString(config::kVersion),
                       run->tag, fInstallationId) != B_OK)
        fprintf(stderr, "InstallConfig::Action: no journal in %s\n", run->installFolder.c_str());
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
    if (!script.empty() && fJournal.IsOpen()) {
        // The folders the edit may make, for the script and for its login hook, are
        // journalled before they are made, outermost first.
        for (std::string folder : {script, BootHooks::HookPath(script)}) {
            std::vector<std::string> missing;
            for (folder = folder.substr(0, folder.find_last_of('/'));
                 !folder.empty() && !TreeOps::Exists(folder);
                 folder = folder.substr(0, folder.find_last_of('/')))
                missing.push_back(folder);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it)
                fJournal.Note({"folder", *it});
        }
        bool existed = TreeOps::Exists(script);
        std::string copy = existed ? fJournal.KeepScriptCopy(script) : std::string();
        int32 record =
            fJournal.Note({"script", script, tag != nullptr ? tag : "", existed ? "1" : "0", copy});
        EditScriptFile(fileName, tag, contents, &fCreated);
        fJournal.Confirm(record);
        return;
    }
    EditScriptFile(fileName, tag, contents, &fCreated);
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
