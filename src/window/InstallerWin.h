// InstallerWin: the installer's one window: the product panel, the licence page, the
// installation page (install type, items, sizes, destination volume and folder), the
// instruction line and the main button ("Agree", "Install", "Stop"). It owns the engine,
// which is also the configuration. Built and loaded on the application's thread before
// it is shown; everything else runs on the main thread through MessageReceived.
#pragma once

#include "InstallerEngine.h"
#include "LibWindow.h"

#include <memory>
#include <string>

class BBox;
class BButton;
class BListView;
class BScrollView;
class BStringView;
class BTextView;
class InstallImage;
class LibFilePanel;
class LibPictureButton;
class LibStringView;
class LibVolumeMenu;
class MountWatcher;

// Message codes of the window's views.
enum : uint32 {
    kButtonPressed = 1000,
    kInstallTypeSelected = 2000,
    kOpenFolderPanel = 2003,
    kVolumeSelected = 2004,
    kFolderSelected = 2005,
    kCustomItemSelected = 2006,
};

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
    // Why the last LoadResources refused the package: 0 it did not, kInstallDamaged (2)
    // for a damaged installer, kRefusedUntrusted (7) for one no trusted key signed. The
    // process's exit status.
    static constexpr int kRefusedUntrusted = 7;
    static int Refusal() { return sRefusal; }

    void MessageReceived(BMessage* message) override;
    // Asks the application to quit. The window stays until the application ends, so the
    // engine outlives the application's check for a running installation.
    bool QuitRequested() override;
    // Application thread: stops a running installation and tells the user.
    void QuitRunning();
    // After a stop or a run with failed items: asks whether to undo what the run did.
    void OfferUndo();

    void ButtonPressed();
    // Stop while installing: asks the user, then stops as closing the window does.
    void ConfirmStop();
    // Whether the destination folder exists; tells the user, naming it, when not.
    bool DestinationFound();
    int32 Install();
    void ThreadChange(BMessage* message);
    void InstallTypeSelected();
    void CustomItemSelected();
    void GetVolumes();
    void GetHomeDirectory();
    void SelectVolume();
    void SetDestinationPath();
    void SelectDestination();
    bool CheckDestinationFolder(bool ask);
    void OpenFolderPanel();

    // Where the user is: reading the licence, choosing the destination (also after a run
    // that did not end the application), or watching an installation run.
    enum class InstallStage { kLicense, kDestination, kInstalling };
    InstallStage Stage() const { return fStage; }
    InstallerEngine& Engine() { return fEngine; }
    LibFilePanel* FilePanel() const { return fFilePanel.get(); }
    InstallImage* ProductPanel() const { return fImage; }

private:
    InstallStage fStage = InstallStage::kLicense;
    InstallImage* fImage = nullptr;
    std::unique_ptr<LibFilePanel> fFilePanel;
    InstallerEngine fEngine;
    BBox* fLicenseBox = nullptr;
    BBox* fInstallBox = nullptr;
    BBox* fInstBox = nullptr;
    BTextView* fLicenseText = nullptr;
    BListView* fInstallType = nullptr;
    BListView* fCustomList = nullptr;
    BScrollView* fCustomScrollView = nullptr;
    BStringView* fInstallSize = nullptr;
    LibVolumeMenu* fVolumeMenu = nullptr;
    LibPictureButton* fFolderButton = nullptr;
    BStringView* fVolumeSize = nullptr;
    LibStringView* fDestination = nullptr;
    BStringView* fInstruction = nullptr;
    // Who signed the package ("Signed by PUBLISHER" and "key ID", or "Not signed"), at
    // the foot of the product panel.
    BStringView* fSigner = nullptr;
    BStringView* fSignerKey = nullptr;
    static inline int sRefusal = 0;
    BButton* fButton = nullptr;
    std::string fExecutablePath;
};

// The window's title for an installer at path (null: the running program): the leaf
// name of its file, or "Velquor" when the program's file cannot be found.
std::string InstallerTitle(const char* path);
