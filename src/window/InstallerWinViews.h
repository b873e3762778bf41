// InstallerWinViews: the installer window's views, built into its background: the product
// panel with the signer's lines at its foot, the licence page, the installation page
// (install type, items, sizes, destination volume and folder), the instruction line and
// the main button. The views belong to the window; these are their handles.
#pragma once

#include "Rect.h"
#include "SupportDefs.h"

class BBox;
class BButton;
class BListView;
class BScrollView;
class BStringView;
class BTextView;
class BView;
class InstallImage;
class LibPictureButton;
class LibStringView;
class LibVolumeMenu;

// Message codes of the window's views.
enum : uint32 {
    kButtonPressed = 1000,
    kInstallTypeSelected = 2000,
    kOpenFolderPanel = 2003,
    kVolumeSelected = 2004,
    kFolderSelected = 2005,
    kCustomItemSelected = 2006,
};

struct InstallerWinViews {
    InstallImage* image = nullptr;
    // Who signed the package ("Signed by PUBLISHER" and "key ID", or "Not signed").
    BStringView* signer = nullptr;
    BStringView* signerKey = nullptr;
    BBox* licenseBox = nullptr;
    BTextView* licenseText = nullptr;
    BBox* installBox = nullptr;
    BListView* installType = nullptr;
    BListView* customList = nullptr;
    BStringView* installSize = nullptr;
    LibVolumeMenu* volumeMenu = nullptr;
    LibPictureButton* folderButton = nullptr;
    BStringView* volumeSize = nullptr;
    LibStringView* destination = nullptr;
    BStringView* instruction = nullptr;
    BButton* button = nullptr;
};

// Builds the views into background (the window's whole content, locked), the licence
// page showing and the installation page hidden.
InstallerWinViews BuildInstallerWinViews(BView* background, const char* instruction);
