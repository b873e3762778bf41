#include "InstallerWin.h"

#include "AppDefs.h"
#include "Application.h"
#include "BackgroundView.h"
#include "Box.h"
#include "Button.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "FolderImages.h"
#include "InstallFileListItem.h"
#include "InstallImage.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibBitmap.h"
#include "LibDirNames.h"
#include "LibFilePanel.h"
#include "LibPictureButton.h"
#include "LibRect.h"
#include "LibStringView.h"
#include "LibTipManager.h"
#include "LibVolumeMenu.h"
#include "ListView.h"
#include "NodeMonitor.h"
#include "Path.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextView.h"

#include "PackageCheck.h"
#include "ProcessFacts.h"
#include <cctype>
#include <cstdio>

namespace
{
constexpr const char* kLicenseInstruction = "Read license and select Agree button";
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

    fImage = new InstallImage(BPoint(10, 16), false);
    background->AddChild(fImage);
    BRect panel = fImage->Frame();
    // Who signed the package, on two lines at the foot of the product panel.
    BFont small = *be_plain_font;
    small.SetSize(9);
    for (BStringView** line : {&fSigner, &fSignerKey}) {
        const float top = line == &fSigner ? 174 : 186;
        *line = new BStringView(BRect(2, top, panel.Width() - 2, top + 12),
                                line == &fSigner ? "signer" : "signer_key", "");
        (*line)->SetFont(&small, B_FONT_ALL);
        (*line)->Hide();
        fImage->AddChild(*line);
    }

    // Licence page.
    BRect pageFrame(panel.right + 5, 10, Bounds().right - 10, panel.bottom);
    fLicenseBox = new BBox(pageFrame, "license_box");
    fLicenseBox->SetLabel("License");
    background->AddChild(fLicenseBox);
    BRect textFrame = fLicenseBox->Bounds();
    textFrame.InsetBy(10, 10);
    textFrame.top += 5;
    textFrame.right -= 15;
    BRect textRect = textFrame;
    textRect.OffsetTo(0, 0);
    textRect.InsetBy(2, 2);
    fLicenseText = new BTextView(textFrame, "license_text", textRect);
    fLicenseText->MakeEditable(false);
    fLicenseText->MakeSelectable(false);
    BFont plain = *be_plain_font;
    plain.SetSize(10);
    fLicenseText->SetFontAndColor(&plain, B_FONT_ALL);
    fLicenseBox->AddChild(new BScrollView("license_view", fLicenseText));

    // Installation page.
    fInstallBox = new BBox(pageFrame, "install_box");
    fInstallBox->SetLabel("Installation");
    background->AddChild(fInstallBox);
    fInstallBox->Hide();

    auto* typeLabel = new BStringView(LibRect(10, 15, 50, 15), "install_type_label", "Type");
    typeLabel->SetFont(be_bold_font, B_FONT_ALL);
    fInstallBox->AddChild(typeLabel);
    fInstallType = new BListView(LibRect(10, typeLabel->Frame().bottom + 3, 70, 107),
                                 "install_type", B_SINGLE_SELECTION_LIST);
    fInstallBox->AddChild(new BScrollView("install_type_scroll", fInstallType));
    fInstallType->AddItem(new BStringItem("Standard", 0, true));
    fInstallType->AddItem(new BStringItem("Minimum", 0, true));
    fInstallType->Select(0);
    fInstallType->SetSelectionMessage(new BMessage(kInstallTypeSelected));

    auto* fileLabel = new BStringView(LibRect(fInstallType->Frame().right + 30, 15, 50, 15),
                                      "file_label", "Files");
    fileLabel->SetFont(be_bold_font, B_FONT_ALL);
    fInstallBox->AddChild(fileLabel);
    fCustomList = new BListView(
        LibRect(fInstallType->Frame().right + 30, fileLabel->Frame().bottom + 3, 150, 107),
        "custom_list", B_MULTIPLE_SELECTION_LIST);
    fCustomScrollView = new BScrollView("custom_scroll_view", fCustomList);
    fInstallBox->AddChild(fCustomScrollView);
    fCustomList->SetSelectionMessage(new BMessage(kCustomItemSelected));
    BRect scroll = fCustomScrollView->Frame();

    fInstallSize = new BStringView(
        BRect(scroll.right - 70, fileLabel->Frame().top, scroll.right, fileLabel->Frame().bottom),
        "install_size", "0 bytes");
    fInstallSize->SetAlignment(B_ALIGN_RIGHT);
    fInstallBox->AddChild(fInstallSize);

    fVolumeMenu = new LibVolumeMenu(BPoint(10, scroll.bottom + 4), "volume", kVolumeSelected, 60);
    fFolderButton = new LibPictureButton(BPoint(10, fVolumeMenu->Frame().bottom + 4), 24, 24,
                                         "folder", FolderUpBits(), FolderDownBits(),
                                         kOpenFolderPanel, FolderDisabledBits());
    fFolderButton->AddTip(kTipMessage, "Change destination folder");
    fVolumeSize = new BStringView(
        BRect(fFolderButton->Frame().right, scroll.bottom + 4, scroll.right, scroll.bottom + 25),
        "volume_size", "0 bytes");
    fVolumeSize->SetAlignment(B_ALIGN_RIGHT);
    fVolumeSize->SetViewColor(B_TRANSPARENT_COLOR);
    // The free-space text shares its row with the volume menu; the menu goes above it so
    // that it keeps its clicks.
    fInstallBox->AddChild(fVolumeSize);
    fInstallBox->AddChild(fVolumeMenu);
    fInstallBox->AddChild(fFolderButton);
    fDestination = new LibStringView(LibRect(35, fVolumeMenu->Frame().bottom + 9, 240, 15),
                                     "destination", "none choosen");
    fInstallBox->AddChild(fDestination);

    // Instruction line and main button.
    fInstBox = new BBox(LibRect(10, panel.bottom + 9, 340, 25), "inst_box");
    background->AddChild(fInstBox);
    fInstruction = new BStringView(LibRect(10, 6, 230, 15), "instruction", kLicenseInstruction);
    fInstBox->AddChild(fInstruction);
    BRect inst = fInstBox->Frame();
    fButton = new BButton(LibRect(inst.right + 10, inst.top - 2, 80, 20), "button", "Agree",
                          new BMessage(kButtonPressed), B_FOLLOW_LEFT | B_FOLLOW_TOP,
                          B_WILL_DRAW | B_NAVIGABLE);
    background->AddChild(fButton);
    fButton->MakeDefault(true);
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
    // The package is checked before the licence shows: a damaged installer, or one not
    // signed by a trusted key, goes no further.
    std::string signer;
    std::string problem;
    const status_t check = PackageCheck::CheckInstaller(path, &signer, &problem);
    if (check != B_OK) {
        fEngine.MakeEmpty();
        if (check == B_BAD_DATA)
            LibError(kDamagedText, problem.c_str());
        else
            LibError("The installer cannot be used: %s. Nothing was installed.", problem.c_str());
        fExitStatus = check == B_BAD_DATA      ? kExitDamaged
                      : check == B_NOT_ALLOWED ? kRefusedUntrusted
                                               : 64;
        if (be_app != nullptr)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return false;
    }
    if (LoadInstallerConfiguration(&fEngine, path) != B_OK) {
        fEngine.MakeEmpty();
        fExitStatus = kExitDamaged;
        LibError("%s", ConfigurationErrorText(path).c_str());
        if (be_app != nullptr)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return false;
    }
    if (!signer.empty())
        signer[0] = char(std::toupper(static_cast<unsigned char>(signer[0])));

    Lock();
    fImage->SetProduct(fEngine);
    // "Signed by PUBLISHER" above "key ID", or "Not signed".
    const size_t keyAt = signer.rfind(", key ");
    fSigner->SetText(signer.substr(0, keyAt).c_str());
    fSignerKey->SetText(keyAt == std::string::npos ? "" : signer.substr(keyAt + 2).c_str());
    fSigner->Show();
    if (keyAt != std::string::npos)
        fSignerKey->Show();

    fLicenseText->SetText(fEngine.GetString(config::kLicense).c_str());
    if (fLicenseText->TextLength() == 0)
        ButtonPressed();

    for (const BMessage& entry : InstallItemsOf(fEngine)) {
        auto* item = new InstallFileListItem;
        BMessage record(entry);
        item->Read(record);
        for (const std::string& type : InstallTypesOf(entry))
            item->AddType(type.c_str());
        fCustomList->AddItem(item);
        item->SetHeight(18);
    }
    fCustomList->InvalidateItem(0);
    // Task bars show the product's picture for the window, else its first item's icon.
    const BBitmap* icon = fImage->Image();
    if (icon == nullptr && fCustomList->CountItems() > 0)
        icon = static_cast<FileListItem*>(fCustomList->ItemAt(0))->Icon();
    SetIcon(icon);

    std::string folder = fEngine.GetString(config::kOptDefaultFolder);
    if (fEngine.HasString(config::kOptDefaultFolder) && LibStdDirNameExists(folder.c_str()))
        fEngine.SetDestination(InitialDestination(fEngine));

    fVolumeMenu->AllowRemovable(fEngine.GetBool(config::kReqRemovableVolOk));
    fVolumeMenu->AllowShared(fEngine.GetBool(config::kReqSharedVolOk));
    fVolumeMenu->Update();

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
        SelectVolume();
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
        fInstruction->SetText(StatusLineText(*message).c_str());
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
