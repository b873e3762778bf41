// InstallerWin: the installer's one window: the product panel, the licence page, the
// installation page (install type, items, sizes, destination volume and folder), the
// instruction line and the main button ("Agree", "Install", "Stop"). It owns the engine,
// which is also the configuration. Built and loaded on the application's thread before
// it is shown; everything else runs on the main thread through MessageReceived.
#pragma once

#include "InstallerEngine.h"
#include "InstallerWinViews.h"
#include "LibWindow.h"

#include <memory>
#include <string>

class InstallImage;
class LibFilePanel;

class InstallerWin : public LibWindow
{
public:
    // executablePath names the installer whose configuration is loaded and whose leaf is
    // the title; null: the running program.
    explicit InstallerWin(const char* executablePath = nullptr);
    ~InstallerWin() override;

    // Loads the configuration into the engine and fills the views; false when the
    // configuration could not be loaded (the user was told and the application asked to
    // quit).
    bool LoadResources();
    // The exit status of an installer that no trusted key signed.
    static constexpr int kRefusedUntrusted = 7;

    void MessageReceived(BMessage* message) override;
    // Asks the application to quit. The window stays until the application ends, so the
    // engine outlives the application's check for a running installation.
    bool QuitRequested() override;
    // Application thread: stops a running installation that has not finished its work,
    // tells the user and offers to undo it; a run whose work is done (its completion
    // showing) just ends. Sets the exit status.
    void QuitRunning();
    // Application thread, on a stop signal: stops a running installation without a
    // question, keeping what it did; the exit status is that of stopping, 130 (a run
    // whose work was done keeps its own).
    void QuitOnSignal();
    // After a stop or a run with failed items: asks whether to undo what the run did
    // ("Keep" the default), and undoes it while the window shows that it works.
    void OfferUndo();
    // Whether an undo is under way (the application must not end meanwhile).
    bool IsUndoing() const { return fUndoing; }
    // The program's exit status for what happened, as the command line's unattended mode
    // answers for the same outcome: 0 done, 1 destination unusable, 2 damaged installer, 3
    // no room, 4 some items failed, 5 a requirement stopped it, 130 stopped (or closed
    // before an installation ended).
    int ExitStatus() const { return fExitStatus; }

    void ButtonPressed();
    int32 Install();
    void ThreadChange(BMessage* message);
    void InstallTypeSelected();
    void CustomItemSelected();
    void GetVolumes();
    void GetHomeDirectory();
    void SetDestinationPath();
    void SelectDestination();
    void OpenFolderPanel();

    // Where the user is: reading the licence, choosing the destination (also after a run
    // that did not end the application), or watching an installation run.
    enum class InstallStage { kLicense, kDestination, kInstalling };
    InstallStage Stage() const { return fStage; }
    InstallerEngine& Engine() { return fEngine; }
    LibFilePanel* FilePanel() const { return fFilePanel.get(); }
    InstallImage* ProductPanel() const { return fViews.image; }

    // Exit statuses the window adds to the engine's results.
    static constexpr int kExitDamaged = 2;
    static constexpr int kExitRequirements = 5;
    static constexpr int kExitStopped = 130;

private:
    InstallStage fStage = InstallStage::kLicense;
    int fExitStatus = kExitStopped;
    bool fUndoing = false;
    // The volume that held the destination when it was set (-1: none).
    dev_t32 fDestinationDevice = -1;
    InstallerWinViews fViews;
    std::unique_ptr<LibFilePanel> fFilePanel;
    InstallerEngine fEngine;
    std::string fExecutablePath;
};

// The window's title for an installer at path (null: the running program): the leaf
// name of its file, or "Velquor" when the program's file cannot be found.
std::string InstallerTitle(const char* path);
