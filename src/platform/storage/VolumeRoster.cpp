/*
 * Forwards each static roster call unchanged to MountTable and walks a snapshot of the listed
 * volumes. The constructor takes the list once. GetNextVolume hands out copies of its entries by a
 * cursor. Rewind takes a fresh list and starts the cursor over, so mounts that come or go show
 * only after a Rewind or in a new roster.
 */
#include "VolumeRoster.h"

#include "MountTable.h"

std::vector<MountEntry> BVolumeRoster::ListedVolumes()
{
    return MountTable::Listed();
}

bool BVolumeRoster::FindMountFor(const std::string& path, MountEntry* entry)
{
    return MountTable::FindMountFor(path, entry);
}

bool BVolumeRoster::FindDevice(dev_t32 device, MountEntry* entry)
{
    return MountTable::FindDevice(device, entry);
}

bool BVolumeRoster::BootVolumeEntry(MountEntry* entry)
{
    return MountTable::BootEntry(entry);
}

std::vector<MountEntry> BVolumeRoster::ParseMountInfo(const std::string& text,
                                                      const std::string& sysRoot,
                                                      const std::string& labelFolder)
{
    return MountTable::Parse(text, sysRoot, labelFolder);
}

void BVolumeRoster::SetMountTablePath(const std::string& path)
{
    MountTable::SetPath(path);
}

void BVolumeRoster::SetSysRoot(const std::string& path)
{
    MountTable::SetSysRoot(path);
}

void BVolumeRoster::SetLabelFolder(const std::string& path)
{
    MountTable::SetLabelFolder(path);
}

BVolumeRoster::BVolumeRoster() : fVolumes(ListedVolumes()) {}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
    if (volume == nullptr)
        return B_BAD_VALUE;
    // Past the end the cursor stays where it is, so every later call also answers B_BAD_VALUE
    // until Rewind.
    if (fCursor >= fVolumes.size())
        return B_BAD_VALUE;
    volume->fEntry = fVolumes[fCursor++];
    volume->fStatus = B_OK;
    return B_OK;
}

void BVolumeRoster::Rewind()
{
    fVolumes = ListedVolumes();
    fCursor = 0;
}

status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
    if (volume == nullptr)
        return B_BAD_VALUE;
    MountEntry boot;
    if (!BootVolumeEntry(&boot))
        return B_ENTRY_NOT_FOUND;
    volume->fEntry = boot;
    volume->fStatus = B_OK;
    return B_OK;
}
