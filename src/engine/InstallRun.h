// InstallRun: one installation, as the engine's worker runs it, and what it leaves for
// the front end to read afterwards. It owns the run's state and its steps, each step the
// work of one collaborator: the requirements and sizes, the package check, the
// destination, conflicts, items, links and desktop entries, boot scripts, the journal and
// undo, the deinstaller, the log and the finish. Owned by the engine; Execute runs on the
// worker thread, the rest only before Go or after the worker has ended (HasFinished from
// any thread).
#pragma once

#include "Message.h"
#include "RunBootScripts.h"
#include "RunConflicts.h"
#include "RunDeinstaller.h"
#include "RunDestination.h"
#include "RunFinish.h"
#include "RunItems.h"
#include "RunJournal.h"
#include "RunLinks.h"
#include "RunLog.h"
#include "RunPackageCheck.h"
#include "RunRequirements.h"
#include "RunState.h"

#include <atomic>
#include <string>
#include <vector>

class RunOutput;
class StatusLine;

class InstallRun
{
public:
    // config is the engine's configuration, which the run rewrites (each item's final
    // place); destinationPath is the engine's destination, read when the run starts.
    InstallRun(BMessage& config, RunOutput& output, StatusLine& status,
               const std::string& destinationPath);

    // The install procedure, step by step; an install_result.
    int32 Execute();
    // Reports how far the item being unpacked is (see StatusLine::Progress). A worker
    // checkpoint.
    void UpdateProgress(uint64 done, uint64 total);

    // How the next run behaves; set before Go.
    InstallOptions& Options() { return fOptions; }
    // Entries that could not be placed in the last run, in order (empty when all went well).
    const std::vector<std::string>& Failures() const { return fState.failures; }
    bool RestartRequested() const { return fRestartRequested; }
    // Whether the last run was ended by the requirements check (required memory missing, or
    // "Abort" chosen); Execute then answers kInstallDone with nothing installed.
    bool StoppedByRequirements() const { return fStoppedByRequirements; }
    // Whether the last run's work is done and its journal closed as finished: only the
    // completion messages remain, and a stop from then on undoes nothing. Any thread.
    bool HasFinished() const { return fFinished.load(); }
    // Whether the last run left a journal that UndoLastRun can carry back (at least its
    // installation folder), and whether it changed anything outside that folder.
    bool CanUndo() const { return fJournal.CanUndo(); }
    bool ChangedOutside() const { return CanUndo() && fJournal.HasChanges(); }
    // Carries the last run back from its journal: removes what it placed, puts renamed
    // and saved entries back, restores edited scripts and removes the folders it made.
    // Only after the worker has ended. The failures, in words (empty when all went well).
    std::vector<std::string> UndoLastRun() { return fJournal.UndoLastRun(); }
    // Keeps what the last run did; releases the destination.
    void KeepLastRun();

    // The collaborators the engine's own operations are made of.
    const RunRequirements& Requirements() const { return fRequirements; }
    RunDestination& Destinations() { return fDestination; }
    RunConflicts& Conflicts() { return fConflicts; }
    RunDeinstaller& Deinstaller() { return fDeinstaller; }
    RunLog& Log() { return fLog; }
    RunFinish& Finish() { return fFinish; }

private:
    // Forgets the last run.
    void Reset();
    // Sends the first status and runs the requirements check; false with the run's
    // result when the check ends it.
    bool MeetsRequirements(int32* result);
    // The steps that settle where the run installs and open its journal; false when the
    // run cannot go on (its alert shown).
    bool Settle();
    // Undoes a run whose package changed under it; kInstallDamaged.
    int32 UndoDamaged();

    const BMessage& fConfig;
    RunOutput& fOutput;
    StatusLine& fStatus;
    RunState fState;
    InstallOptions fOptions;
    RunPackageCheck fPackage;
    RunRequirements fRequirements;
    RunJournal fJournal;
    RunDeinstaller fDeinstaller;
    RunConflicts fConflicts;
    RunDestination fDestination;
    RunLinks fLinks;
    RunItems fItems;
    RunBootScripts fScripts;
    RunLog fLog;
    RunFinish fFinish;
    std::atomic<bool> fFinished{false};
    bool fRestartRequested = false;
    bool fStoppedByRequirements = false;
};
