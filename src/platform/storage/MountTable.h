// MountTable: the mounts of the system as the kernel's table lists them
// (MountTableFile::kSystemTable), with the facts derived from each line. Listed are
// block-device and network mounts, one per device, the boot volume (the one holding the
// home folder) first; pseudo file systems never are. The table, the sysfs root (removable
// devices) and the label folder are process-wide settings that tests may point at files
// of their own. Volumes are found here from their device; the volume roster walks the
// listed ones. Thread-safe.
#pragma once

#include "HostTypes.h"
#include "SupportDefs.h"

#include <string>
#include <vector>

// One line of the mount table with the facts derived from it.
struct MountEntry {
    dev_t32 device = -1;
    std::string mountPoint;
    std::string root;       // the mounted folder of the file system ("/" normally)
    std::string fileSystem; // Linux type name ("ext4", "nfs4", "fuse.sshfs")
    std::string source;     // "/dev/sda1", "server:/export", "tmpfs"
    bool readOnly = false;
    bool listed = false; // a block-device or network mount (not a pseudo file system)
    bool native = false; // keeps extended attributes ("bfs")
    bool shared = false;
    bool persistent = true;
    bool removable = false;
    std::string label; // file-system label, empty when none
};

// The 32-bit device number of a stat result (as entry_refs carry it).
dev_t32 DeviceOf(dev_t device);

class MountTable
{
public:
    // Every mount of the table (listed or not), parsed afresh.
    static std::vector<MountEntry> Read();
    // The listed volumes, boot volume first.
    static std::vector<MountEntry> Listed();
    // The mount holding path (longest mount point that is a prefix); false when none.
    static bool FindMountFor(const std::string& path, MountEntry* entry);
    // The listed volume of device, else any mount of it (the whole file system
    // preferred); false when the device is not mounted.
    static bool FindDevice(dev_t32 device, MountEntry* entry);
    static bool BootEntry(MountEntry* entry);

    // Parses mountinfo text. sysRoot and labelFolder give the removable flags
    // ("<sysRoot>/dev/block/<major>:<minor>/removable", or its parent's) and the labels
    // (links named by label in labelFolder pointing at device nodes).
    static std::vector<MountEntry> Parse(const std::string& text, const std::string& sysRoot,
                                         const std::string& labelFolder);

    // Process-wide settings; empty restores the default.
    static void SetPath(const std::string& path);        // MountTableFile::kSystemTable
    static void SetSysRoot(const std::string& path);     // "/sys"
    static void SetLabelFolder(const std::string& path); // "/dev/disk/by-label"
    static std::string Path();
};
