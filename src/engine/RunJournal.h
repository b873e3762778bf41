// RunJournal: the run's journal. What an earlier run left in the installation folder is
// settled first, every change outside that folder is noted before it is made, and a
// stopped run is carried back or kept from it. Worker thread while the run goes on; the
// undo and keep operations only after the worker has ended.
#pragma once

#include "InstallJournal.h"
#include "Message.h"

#include <string>
#include <vector>

class RunOutput;
struct RunState;

class RunJournal
{
public:
    RunJournal(const BMessage& config, RunOutput& output, RunState& state)
        : fConfig(config), fOutput(output), fState(state)
    {
    }

    // Opens the run's journal in the installation folder with a new installation id;
    // false (alert shown, the new folder removed, nothing changed) when no journal could
    // be written.
    bool Begin();
    // Closes the journal as finished and releases the destination.
    void Finish();
    // Before the installation folder is made anew: undoes a killed run found there, or
    // removes an earlier installation of the same product. False when an interrupted run
    // could not be undone completely.
    bool SettleEarlierInstallation(const std::string& installFolder);
    // Whether the last run left a journal that UndoLastRun can carry back, and whether it
    // changed anything outside the installation folder.
    bool CanUndo() const { return !fJournalFolder.empty(); }
    bool HasChanges() const { return fJournal.HasChanges(); }
    // Carries the last run back from its journal; the failures, in words.
    std::vector<std::string> UndoLastRun();
    // Keeps what the last run did: closes the journal and releases the destination.
    void Keep();
    // Gives the entry at path, and everything below it, the run's id before it is placed:
    // undoing removes only entries that carry it.
    void MarkOwn(const std::string& path);
    // Creates the folder at path with its missing parents, noting each one made.
    void MakeFolder(const std::string& path);
    InstallJournal& Journal() { return fJournal; }
    void Reset();

private:
    const BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    InstallJournal fJournal;
    // The installation folder the journal lies in (kept after a stop, for UndoLastRun).
    std::string fJournalFolder;
};
