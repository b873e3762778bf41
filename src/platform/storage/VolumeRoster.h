// BVolumeRoster: walks the volumes the mount table lists, in table order with the boot
// volume (the one holding the home folder) first. The static members are the mount
// table's own (MountTable), kept here under their familiar names. A roster is a value
// walked by one thread; the static members are thread-safe.
#pragma once

#include "Volume.h"

#include <string>
#include <vector>

class BVolumeRoster
{
public:
    BVolumeRoster();

    // Walks the listed volumes; B_BAD_VALUE after the last one.
    status_t GetNextVolume(BVolume* volume);
    void Rewind();
    status_t GetBootVolume(BVolume* volume);

    // The listed volumes, boot volume first.
    static std::vector<MountEntry> ListedVolumes();
    // The mount holding path (longest mount point that is a prefix); false when none.
    static bool FindMountFor(const std::string& path, MountEntry* entry);
    static bool FindDevice(dev_t32 device, MountEntry* entry);
    static bool BootVolumeEntry(MountEntry* entry);

    // Parses mountinfo text. sysRoot and labelFolder give the removable flags
    // ("<sysRoot>/dev/block/<major>:<minor>/removable", or its parent's) and the labels
    // (links named by label in labelFolder pointing at device nodes).
    static std::vector<MountEntry> ParseMountInfo(const std::string& text,
                                                  const std::string& sysRoot,
                                                  const std::string& labelFolder);

    // Process-wide settings; empty restores the default.
    static void SetMountTablePath(const std::string& path); // "/proc/self/mountinfo"
    static void SetSysRoot(const std::string& path);        // "/sys"
    static void SetLabelFolder(const std::string& path);    // "/dev/disk/by-label"

private:
    std::vector<MountEntry> fVolumes;
    size_t fCursor = 0;
};
