// LibVolumeMenu: the "Disk:" menu of mounted volumes, the boot volume first. Volumes
// with an empty name are left out; the others are listed, disabled when a rule excludes
// them (only native file systems, read-only, persistent, removable, shared). Rules take
// effect at the next Update. An item shows the volume's label, or the last name of its
// mount point, shortened in the middle to fit the menu. Main thread.
#pragma once

#include "LibMenuButton.h"

#include "Volume.h"

#include <string>
#include <vector>

class LibVolumeMenu : public LibMenuButton
{
public:
    LibVolumeMenu(BPoint where, const char* name, uint32 itemMessageCode, float divider);

    // Rebuilds the items and marks the previously marked volume again when it is there
    // (the same device under the same name, else the first volume of that name).
    void Update();
    // The mounted volume of the marked item: the same device under the same name, else
    // (the device was mounted again under another number) the first volume of that name;
    // false when none.
    bool GetCurrentVolume(BVolume& volume) const;
    // The name of the marked item's volume; empty when none is marked.
    std::string CurrentVolumeName() const;
    // What an item shows for a volume of that name (a label or a mount point).
    std::string DisplayName(const std::string& volumeName) const;

    void AllowRemovable(const bool& allow) { fRemovable = allow; }
    void AllowShared(const bool& allow) { fShared = allow; }
    void AllowReadOnly(const bool& allow) { fReadOnly = allow; }
    void AllowPersistent(const bool& allow) { fPersistent = allow; }
    void OnlyBeOS(const bool& only) { fOnlyNative = only; }

    // Whether the rules exclude the volume.
    bool Excludes(const BVolume& volume) const;

private:
    bool fPersistent = true;
    bool fRemovable = true;
    bool fShared = true;
    bool fReadOnly = false;
    bool fOnlyNative = true;
    uint32 fItemCode;
    // The volume behind each item: volumes may share a name, never a device.
    struct Item {
        std::string name;
        dev_t32 device;
    };
    // The index of the item for that volume: the same device and name, else the first of
    // the name; -1 when none.
    long Find(const Item& wanted) const;

    std::vector<Item> fItems;
};
