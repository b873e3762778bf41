// The window's stages: licence, installation page, running installation.

#include "InstallerWin.h"

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Box.h"
#include "Button.h"
#include "DestinationChecks.h"
#include "Entry.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibPictureButton.h"
#include "LibShutdown.h"
#include "LibStringView.h"
#include "LibVolumeMenu.h"
#include "ListView.h"
#include "MainThread.h"
#include "Path.h"
#include "StringView.h"

#include <atomic>
#include <thread>

namespace
{

constexpr const char* kInstallInstruction = "Select destination folder and press Install";

// The exit status of a run whose procedure returned result.
int StatusOfResult(InstallerEngine& engine, int32 result)
{
    if (result == kInstallDone)
        return engine.Run().StoppedByRequirements() ? InstallerWin::kExitRequirements : 0;
    return result < 0 ? InstallerWin::kExitStopped : int(result);
}

// Whether Stop ends the running installation: at once when its work is done and only its
// messages show, else when the user confirms (stopping leaves a partial installation
// behind; a stray click must not do that).
bool StopConfirmed(InstallerEngine& engine)
{
    if (!engine.IsRunning())
        return false;
    if (engine.Run().HasFinished())
        return true;
    BAlert confirm("Stop", "Stop the installation? What was installed so far stays in place.",
                   "Continue", "Stop", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    confirm.SetShortcut(0, B_ESCAPE);
    return confirm.Go() == 1 && engine.IsRunning();
}

} // namespace

void InstallerWin::ButtonPressed()
{
    Lock();
    switch (fStage) {
    case InstallStage::kLicense:
        fViews.licenseBox->Hide();
        fViews.installBox->Show();
        fViews.button->SetLabel("Install");
        fViews.instruction->SetText(kInstallInstruction);
        fStage = InstallStage::kDestination;
        ConfirmDestinationFolder(fEngine, false);
        break;
    case InstallStage::kDestination:
        if (!DestinationFound(fEngine, fViews.destination->FullText()))
            break;
        fViews.folderButton->SetEnabled(false);
        fViews.volumeMenu->SetEnabled(false);
        fViews.installType->SetReadOnly(true);
        fViews.customList->SetReadOnly(true);
        fViews.button->SetLabel("Stop");
        fStage = InstallStage::kInstalling;
        Install();
        break;
    case InstallStage::kInstalling:
        if (StopConfirmed(fEngine))
            QuitRequested();
        break;
    }
    Unlock();
}

int32 InstallerWin::Install()
{
    Lock();
    std::vector<bool> selected;
    for (int32 i = 0; i < fViews.customList->CountItems(); i++)
        selected.push_back(fViews.customList->IsItemSelected(i));
    MarkSelection(&fEngine, selected);
    Unlock();
    fEngine.Go("install", new BMessenger(this), 10);
    return 0;
}

void InstallerWin::ThreadChange(BMessage* message)
{
    if (message->GetString("name") != "install")
        return;
    int32 status = message->GetInt32("status", -1);
    // "Restart Now" is offered also when some items failed; the answer is honoured.
    if (fEngine.Run().RestartRequested())
        LibShutdown(true);
    fExitStatus = StatusOfResult(fEngine, status);
    if (status == 0) {
        QuitRequested();
        return;
    }
    // A damaged package was named in the stop alert and nothing of it stays installed.
    if (status == kInstallDamaged) {
        QuitRequested();
        return;
    }
    if (status == kInstallIncomplete)
        OfferUndo();
    Lock();
    fViews.folderButton->SetEnabled(true);
    fViews.volumeMenu->SetEnabled(true);
    fViews.installType->SetReadOnly(false);
    fViews.customList->SetReadOnly(false);
    fViews.button->SetEnabled(true);
    fViews.button->SetLabel("Install");
    fViews.instruction->SetText(kInstallInstruction);
    fStage = InstallStage::kDestination;
    Unlock();
}

bool InstallerWin::QuitRequested()
{
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    return false;
}

void InstallerWin::QuitRunning()
{
    if (!fEngine.IsRunning()) {
        // Ended, its end message perhaps not handled yet.
        if (fEngine.HasEnded() && fEngine.LastResult() >= 0)
            fExitStatus = StatusOfResult(fEngine, fEngine.LastResult());
        return;
    }
    bool finished = fEngine.Run().HasFinished();
    fEngine.Kill();
    // A run whose work was done before the stop reached it is over: nothing to undo.
    if (finished || fEngine.Run().HasFinished()) {
        fExitStatus = fEngine.Run().Failures().empty() ? 0 : int(kInstallIncomplete);
        fEngine.Run().KeepLastRun();
        return;
    }
    fExitStatus = kExitStopped;
    LibError("Installation was stopped before it could complete.");
    OfferUndo();
}

void InstallerWin::QuitOnSignal()
{
    // Stopped, whatever the window showed; only a finished run keeps its own status.
    fExitStatus = kExitStopped;
    if (!fEngine.IsRunning())
        return;
    bool finished = fEngine.Run().HasFinished();
    fEngine.Kill();
    fEngine.Run().KeepLastRun();
    if (finished || fEngine.Run().HasFinished())
        fExitStatus = fEngine.Run().Failures().empty() ? 0 : int(kInstallIncomplete);
    else
        fExitStatus = kExitStopped;
}

void InstallerWin::OfferUndo()
{
    // A run that changed nothing outside its installation folder leaves that folder, as
    // a stop always did, without a question.
    if (!fEngine.Run().ChangedOutside()) {
        fEngine.Run().KeepLastRun();
        return;
    }
    // Return, Escape and the close box keep: only a deliberate choice undoes.
    BAlert alert("", "Undo the changes made so far?", "Keep", "Undo", nullptr, B_WIDTH_FROM_WIDEST,
                 B_WARNING_ALERT);
    alert.SetDefaultButton(0);
    alert.SetShortcut(0, 'k');
    alert.SetShortcut(1, 'u');
    if (alert.Go() != 1) {
        fEngine.Run().KeepLastRun();
        return;
    }

    // The undo runs beside the event loop, so that the window shows what happens.
    Lock();
    fUndoing = true;
    fViews.button->SetEnabled(false);
    fViews.folderButton->SetEnabled(false);
    fViews.volumeMenu->SetEnabled(false);
    fViews.instruction->SetText("Undoing the changes made so far...");
    Unlock();
    std::vector<std::string> failures;
    std::atomic<bool> done{false};
    std::thread undo([this, &failures, &done] {
        failures = fEngine.Run().UndoLastRun();
        done.store(true);
        MainThread::Post([] {});
    });
    if (MainThread::IsMainThread())
        MainThread::RunUntil([&done] { return done.load(); });
    undo.join();
    Lock();
    fUndoing = false;
    fViews.instruction->SetText(failures.empty() ? "The changes have been undone."
                                                 : "The changes could not all be undone.");
    Unlock();
    if (failures.empty())
        return;
    std::string text = "These changes could not be undone:";
    for (const std::string& failure : failures)
        text += "\n\t" + failure;
    LibWarning("%s", text.c_str());
}
