#include "InstallerWin.h"

#include "AppDefs.h"
#include "Application.h"
#include "BackgroundView.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "DestinationChecks.h"
#include "InstallFileListItem.h"
#include "InstallImage.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibBitmap.h"
#include "LibDirNames.h"
#include "LibFilePanel.h"
#include "LibVolumeMenu.h"
#include "ListView.h"
#include "NodeMonitor.h"
#include "Path.h"
#include "StringView.h"
#include "TextView.h"

#include "PackageCheck.h"
#include "ProcessFacts.h"
#include <cctype>
#include <cstdio>

namespace
{

constexpr const char* kLicenseInstruction = "Read license and select Agree button";

// Checks the installer's package before the licence shows and loads its configuration:
// 0 when it may be used (signer then says who signed it, capitalised), else the exit
// status after telling the user why (a damaged installer, or one not signed by a trusted
// key, goes no further).
int LoadPackage(const char* path, InstallerEngine& engine, std::string& signer)
{
    std::string problem;
    const status_t check = PackageCheck::CheckInstaller(path, &signer, &problem);
    if (check != B_OK) {
        engine.MakeEmpty();
        if (check == B_BAD_DATA)
            LibError(kDamagedText, problem.c_str());
        else
            LibError("The installer cannot be used: %s. Nothing was installed.", problem.c_str());
        return check == B_BAD_DATA      ? InstallerWin::kExitDamaged
               : check == B_NOT_ALLOWED ? InstallerWin::kRefusedUntrusted
                                        : 64;
    }
    if (LoadInstallerConfiguration(&engine, path) != B_OK) {
        engine.MakeEmpty();
        LibError("%s", ConfigurationErrorText(path).c_str());
        return InstallerWin::kExitDamaged;
    }
    if (!signer.empty())
        signer[0] = char(std::toupper(static_cast<unsigned char>(signer[0])));
    return 0;
}

// "Signed by PUBLISHER" above "key ID", or "Not signed".
void ShowSigner(const InstallerWinViews& views, const std::string& signer)
{
    const size_t keyAt = signer.rfind(", key ");
    views.signer->SetText(signer.substr(0, keyAt).c_str());
    views.signerKey->SetText(keyAt == std::string::npos ? "" : signer.substr(keyAt + 2).c_str());
    views.signer->Show();
    if (keyAt != std::string::npos)
        views.signerKey->Show();
}

// One row per item of the package, in the configuration's order.
void FillItemList(BListView* list, const InstallerEngine& engine)
{
    for (const BMessage& entry : InstallItemsOf(engine)) {
        auto* item = new InstallFileListItem;
        BMessage record(entry);
        item->Read(record);
        for (const std::string& type : InstallTypesOf(entry))
            item->AddType(type.c_str());
        list->AddItem(item);
        item->SetHeight(18);
    }
    list->InvalidateItem(0);
}

} // namespace

std::string InstallerTitle(const char* path)
{
    return LibWindow::ProgramTitle(path);
}

InstallerWin::InstallerWin(const char* executablePath)
    : LibWindow(BRect(0, 0, 455, 257), "InstallerWin", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      fExecutablePath(executablePath != nullptr ? executablePath : "")
{
    fStage = InstallStage::kLicense;
    SetWindowClass("Velquor");
    SetTitle(InstallerTitle(executablePath).c_str());
    // The title names the installer's file; the window keeps its own name for help requests.
    SetName("InstallerWin");

    Lock();
    BView* background = new BackgroundView(Bounds());
    AddChild(background);
    fViews = BuildInstallerWinViews(background, kLicenseInstruction);
    Unlock();

    watch_node(nullptr, B_WATCH_MOUNT, BMessenger(this));
    fFilePanel = std::make_unique<LibFilePanel>(B_OPEN_PANEL, this, kFolderSelected,
                                                B_DIRECTORY_NODE, false);
    fFilePanel->Filter().AddType("application/x-vnd.Be-directory");
    GetVolumes();
    GetHomeDirectory();
    if (fEngine.Destination().name.empty()) {
        // No listed volume holds the home folder: start there all the same.
        fEngine.SetDestination(InitialDestination(BMessage()));
        SetDestinationPath();
    }
    RemoveShortcut('w', B_COMMAND_KEY);
}

InstallerWin::~InstallerWin()
{
    stop_watching(BMessenger(this));
    // The engine goes first: a worker still running is stopped before the views go.
    fEngine.Kill();
}

bool InstallerWin::LoadResources()
{
    const char* path = fExecutablePath.empty() ? nullptr : fExecutablePath.c_str();
    std::string signer;
    if (int refused = LoadPackage(path, fEngine, signer); refused != 0) {
        fExitStatus = refused;
        if (be_app != nullptr)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return false;
    }

    Lock();
    fViews.image->SetProduct(fEngine);
    ShowSigner(fViews, signer);
    fViews.licenseText->SetText(fEngine.GetString(config::kLicense).c_str());
    if (fViews.licenseText->TextLength() == 0)
        ButtonPressed();
    FillItemList(fViews.customList, fEngine);
    // Task bars show the product's picture for the window, else its first item's icon.
    const BBitmap* icon = fViews.image->Image();
    if (icon == nullptr && fViews.customList->CountItems() > 0)
        icon = static_cast<FileListItem*>(fViews.customList->ItemAt(0))->Icon();
    SetIcon(icon);

    std::string folder = fEngine.GetString(config::kOptDefaultFolder);
    if (fEngine.HasString(config::kOptDefaultFolder) && LibStdDirNameExists(folder.c_str()))
        fEngine.SetDestination(InitialDestination(fEngine));

    fViews.volumeMenu->AllowRemovable(fEngine.GetBool(config::kReqRemovableVolOk));
    fViews.volumeMenu->AllowShared(fEngine.GetBool(config::kReqSharedVolOk));
    fViews.volumeMenu->Update();

    InstallTypeSelected();
    SetDestinationPath();
    Unlock();
    return true;
}

void InstallerWin::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kButtonPressed:
        ButtonPressed();
        break;
    case kInstallTypeSelected:
        InstallTypeSelected();
        break;
    case kOpenFolderPanel:
        OpenFolderPanel();
        break;
    case kVolumeSelected:
        // The engine's destination is written only before a run starts.
        if (fStage != InstallStage::kInstalling) {
            GetHomeDirectory();
            ConfirmDestinationFolder(fEngine, false);
        }
        break;
    case kFolderSelected:
        SelectDestination();
        break;
    case kCustomItemSelected:
        CustomItemSelected();
        break;
    case kThreadChangeMessage:
        ThreadChange(message);
        break;
    case kStatusMessage:
        // The percentage of an item being unpacked follows its text on the same line.
        fViews.instruction->SetText(StatusLineText(*message).c_str());
        break;
    case B_NODE_MONITOR: {
        int32 opcode = 0;
        if (message->FindInt32("opcode", &opcode) == B_OK &&
            (opcode == B_DEVICE_MOUNTED || opcode == B_DEVICE_UNMOUNTED))
            GetVolumes();
        break;
    }
    default:
        LibWindow::MessageReceived(message);
        break;
    }
}
