#include "LibVolumeMenu.h"

#include "VolumeRoster.h"

#include <cstring>

LibVolumeMenu::LibVolumeMenu(BPoint where, const char* name, uint32 itemMessageCode, float divider)
    : LibMenuButton(where, name, "Disk", divider, 130), fItemCode(itemMessageCode)
{
}

bool LibVolumeMenu::Excludes(const BVolume& volume) const
{
    fs_info info;
    if (fOnlyNative && (volume.GetInfo(&info) != B_OK || std::strcmp(info.fsh_name, "bfs") != 0))
        return true;
    return (volume.IsReadOnly() && !fReadOnly) || (volume.IsPersistent() && !fPersistent) ||
           (volume.IsRemovable() && !fRemovable) || (volume.IsShared() && !fShared);
}

void LibVolumeMenu::Update()
{
    LibString marked = Text();
    Clear();
    BVolumeRoster roster;
    BVolume boot;
    if (roster.GetBootVolume(&boot) == B_OK)
        AddItem(boot.Name().c_str(), new BMessage(fItemCode));
    roster.Rewind();
    BVolume volume;
    while (roster.GetNextVolume(&volume) == B_OK) {
        if (boot.InitCheck() == B_OK && volume == boot)
            continue;
        std::string name = volume.Name();
        if (name.empty())
            continue;
        AddItem(name.c_str(), new BMessage(fItemCode));
        // Two volumes may share a name; the item just added is the last one.
        SetEnableItemAt(CountItems() - 1, !Excludes(volume));
    }
    if (marked.Length() > 0)
        SetText(marked.String());
}

bool LibVolumeMenu::GetCurrentVolume(BVolume& volume) const
{
    LibString name = Text();
    if (name.Length() == 0)
        return false;
    BVolumeRoster roster;
    BVolume each;
    while (roster.GetNextVolume(&each) == B_OK) {
        if (each.Name() == name.String()) {
            volume = each;
            return true;
        }
    }
    return false;
}
