/*
 * Fills a menu button with the mounted volumes and keeps a parallel list of each item's volume
 * name and device, so the marked item can be traced back to a volume. Update rebuilds both lists
 * together, in the same order, and that order is what lets CurrentSelection index fItems.
 * DisplayName decides what each item shows, and Excludes decides which items are disabled.
 * GetCurrentVolume and Find use the stored name and device to find a volume again after the list
 * or the mounts have changed.
 */
#include "LibVolumeMenu.h"

#include "VolumeRoster.h"

#include "LibMenuField.h"

#include <algorithm>
#include <cstring>

LibVolumeMenu::LibVolumeMenu(BPoint where, const char* name, uint32 itemMessageCode, float divider)
    : LibMenuButton(where, name, "Disk", divider, 130), fItemCode(itemMessageCode)
{
}

bool LibVolumeMenu::Excludes(const BVolume& volume) const
{
    fs_info info;
    // With fOnlyNative set, a volume whose info cannot be read is excluded, as is any file system
    // other than bfs. The other rules exclude a volume only when it has a property whose Allow
    // setting is false.
    if (fOnlyNative && (volume.GetInfo(&info) != B_OK || std::strcmp(info.fsh_name, "bfs") != 0))
        return true;
    return (volume.IsReadOnly() && !fReadOnly) || (volume.IsPersistent() && !fPersistent) ||
           (volume.IsRemovable() && !fRemovable) || (volume.IsShared() && !fShared);
}

std::string LibVolumeMenu::DisplayName(const std::string& volumeName) const
{
    std::string shown = volumeName;
    // Only a name that starts with '/' and is longer than one character is taken as a mount point;
    // a label or a lone "/" passes through unchanged.
    if (shown.size() > 1 && shown[0] == '/') {
        // Trailing slashes are dropped first so that the last component is not empty:
        // "/boot/home/" becomes "/boot/home", then "home".
        while (shown.size() > 1 && shown.back() == '/')
            shown.pop_back();
        shown = shown.substr(shown.rfind('/') + 1);
    }
    // The room the menu leaves beside its arrow.
    float room = std::max(20.0f, MenuField()->Frame().Width() - 28);
    // Example: a menu field 130 wide leaves 102 pixels; below a width of 48 the room stays at 20.
    return MenuField()->Font().TruncateString(shown, B_TRUNCATE_MIDDLE, room);
}

std::string LibVolumeMenu::CurrentVolumeName() const
{
    long index = CurrentSelection();
    // An index outside fItems, whether there is no mark or the mark is stale, gives an empty name.
    return index >= 0 && size_t(index) < fItems.size() ? fItems[index].name : std::string();
}

long LibVolumeMenu::Find(const Item& wanted) const
{
    // The first item with the same name is kept as a fallback in case no item matches both the
    // name and the device.
    long sameName = -1;
    for (size_t i = 0; i < fItems.size(); i++) {
        if (fItems[i].name != wanted.name)
            continue;
        if (fItems[i].device == wanted.device)
            return long(i);
        if (sameName < 0)
            sameName = long(i);
    }
    return sameName;
}

void LibVolumeMenu::Update()
{
    long index = CurrentSelection();
    // The mark is copied before the lists are cleared, since afterwards its index points at
    // nothing.
    bool hadMark = index >= 0 && size_t(index) < fItems.size();
    Item marked = hadMark ? fItems[index] : Item{std::string(), -1};
    Clear();
    fItems.clear();
    BVolumeRoster roster;
    BVolume boot;
    // The boot volume goes first and is not run through Excludes here.
    if (roster.GetBootVolume(&boot) == B_OK) {
        AddItem(DisplayName(boot.Name()).c_str(), new BMessage(fItemCode));
        fItems.push_back({boot.Name(), boot.Device()});
    }
    // Rewind restarts the roster's iteration so the loop sees every volume; the boot volume is
    // then skipped by comparison.
    roster.Rewind();
    BVolume volume;
    while (roster.GetNextVolume(&volume) == B_OK) {
        // The comparison with boot applies only when the boot volume was found; otherwise no
        // volume is skipped as the boot volume.
        if (boot.InitCheck() == B_OK && volume == boot)
            continue;
        std::string name = volume.Name();
        // Unnamed volumes get no item, so the menu items and fItems stay matched index for index.
        if (name.empty())
            continue;
        AddItem(DisplayName(name).c_str(), new BMessage(fItemCode));
        fItems.push_back({name, volume.Device()});
        // Two volumes may share a name; the item just added is the last one.
        SetEnableItemAt(CountItems() - 1, !Excludes(volume));
    }
    // A mark on an unnamed entry is not restored.
    if (hadMark && !marked.name.empty()) {
        long again = Find(marked);
        if (again >= 0)
            SetItem(again);
    }
}

bool LibVolumeMenu::GetCurrentVolume(BVolume& volume) const
{
    long index = CurrentSelection();
    // Fails at once when nothing is marked or the marked entry has no name.
    if (index < 0 || size_t(index) >= fItems.size() || fItems[index].name.empty())
        return false;
    const Item& wanted = fItems[index];
    BVolumeRoster roster;
    BVolume each;
    // As in Find, an exact device match is preferred; the first volume with the same name is
    // returned only when the loop ends without a device match.
    bool haveSameName = false;
    BVolume sameName;
    while (roster.GetNextVolume(&each) == B_OK) {
        if (each.Name() != wanted.name)
            continue;
        if (each.Device() == wanted.device) {
            volume = each;
            return true;
        }
        if (!haveSameName) {
            sameName = each;
            haveSameName = true;
        }
    }
    if (haveSameName)
        volume = sameName;
    return haveSameName;
}
