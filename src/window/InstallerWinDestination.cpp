// The destination volume and folder.

#include "InstallerWin.h"

#include "Alert.h"
#include "Box.h"
#include "Configuration.h"
#include "DestinationChecks.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "InstallSelection.h"
#include "LibFileInfo.h"
#include "LibFilePanel.h"

#include "LibPath.h"
#include "LibStringView.h"
#include "LibVolumeMenu.h"
#include "Path.h"
#include "StringView.h"
#include "Volume.h"
#include "VolumeRoster.h"

namespace
{

// Where an installation on the volume starts: the user's folder when it lies on that
// volume, the volume's own home folder when it has one, else the volume's root.
std::string StartFolderOn(const BVolume& volume)
{
    BPath root;
    if (volume.GetRootPath(&root) != B_OK)
        return std::string();
    std::string home = HomeFolder();
    MountEntry mount;
    if (!home.empty() && BVolumeRoster::FindMountFor(home, &mount) &&
        mount.mountPoint == root.Path())
        return home;
    BPath volumeHome;
    if (volume.GetHomeDirectory(&volumeHome) == B_OK && BEntry(volumeHome.Path()).IsDirectory())
        return volumeHome.Path();
    return root.Path();
}

} // namespace

void InstallerWin::GetVolumes()
{
    Lock();
    std::string before = fViews.volumeMenu->CurrentVolumeName();
    fViews.volumeMenu->Update();
    bool markedGone = !before.empty() && fViews.volumeMenu->CurrentVolumeName() != before;
    Unlock();
    // After an unmount the page must not go on showing a folder and free space of a
    // volume that is gone: a destination that went with it moves to the volume now
    // marked. A destination still to be made (the package's default folder) stays.
    if (fStage == InstallStage::kInstalling)
        return;
    bool destinationGone =
        fDestinationDevice >= 0 && BVolume(fDestinationDevice).InitCheck() != B_OK;
    if (markedGone || destinationGone || fEngine.DestinationPath().empty())
        GetHomeDirectory();
    else
        SetDestinationPath();
}

void InstallerWin::GetHomeDirectory()
{
    BVolume volume;
    if (!fViews.volumeMenu->GetCurrentVolume(volume))
        return;
    entry_ref ref;
    std::string start = StartFolderOn(volume);
    if (start.empty() || !LibGetEntryRef(start.c_str(), ref))
        return;
    fEngine.SetDestination(ref);
    SetDestinationPath();
}

void InstallerWin::SetDestinationPath()
{
    // A standard folder the installation will create is shown by its path.
    std::string path = fEngine.DestinationPath();
    // Free space is that of the volume holding the folder itself, which differs from the
    // menu's volume when the folder is (or lies below) another mount point.
    BVolume volume = FolderVolume(path);
    fDestinationDevice = volume.InitCheck() == B_OK ? volume.Device() : -1;
    off_t free = volume.FreeBytes();
    LibString text;
    LibConvertBytes(long(free > 0 ? free : 0), text, 1);
    Lock();
    fViews.destination->SetTruncatedText(path.c_str(), B_TRUNCATE_BEGINNING);
    if (text != fViews.volumeSize->Text()) {
        fViews.volumeSize->SetText(text.String());
        // The figure has no background of its own (it shares its row with the disk menu):
        // the box is drawn again under it, so that a longer figure before leaves nothing.
        fViews.installBox->Invalidate();
    }
    Unlock();
}

void InstallerWin::OpenFolderPanel()
{
    entry_ref current = fEngine.Destination();
    fFilePanel->SetPanelDirectory(&current);
    fFilePanel->SetToParentDirectory();
    // The current destination is highlighted in its folder: Open keeps it.
    std::string path = fEngine.DestinationPath();
    if (!path.empty()) {
        BPath destination(path.c_str());
        if (destination.Leaf() != nullptr)
            fFilePanel->SelectEntry(destination.Leaf());
    }
    fFilePanel->ShowOver(this);
    fFilePanel->Show();
}

void InstallerWin::SelectDestination()
{
    // A folder chosen while an installation runs must not change the running one's input.
    if (fStage == InstallStage::kInstalling)
        return;
    entry_ref kept = fEngine.Destination();
    entry_ref chosen;
    fFilePanel->Rewind();
    if (fFilePanel->GetNextSelectedRef(&chosen) != B_OK) {
        fFilePanel->Hide();
        return;
    }
    fEngine.SetDestination(chosen);
    if (!ConfirmDestinationFolder(fEngine, true)) {
        fEngine.SetDestination(kept);
        return;
    }
    SetDestinationPath();
    fFilePanel->Hide();
}
