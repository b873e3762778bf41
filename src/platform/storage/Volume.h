// BVolume: a mounted file system, found from its device number in the mount table, with
// the facts of that table and statvfs. A value holding a snapshot of the mount; capacity
// and free space are read afresh on each call. Not thread-safe.
#pragma once

#include "MountTable.h"
#include "SupportDefs.h"

#include <string>

#ifndef B_OS_NAME_LENGTH
#define B_OS_NAME_LENGTH 32
#endif

class BDirectory;
class BPath;

// File-system flags of fs_info.
enum : uint32 {
    B_FS_IS_READONLY = 0x00000001,
    B_FS_IS_REMOVABLE = 0x00000002,
    B_FS_IS_PERSISTENT = 0x00000004,
    B_FS_IS_SHARED = 0x00000008,
    B_FS_HAS_MIME = 0x00010000,
    B_FS_HAS_ATTR = 0x00020000,
    B_FS_HAS_QUERY = 0x00040000,
};

// Facts of a mounted file system. fsh_name is "bfs" for a native file system (one
// that keeps extended attributes) and the Linux type name otherwise.
struct fs_info {
    dev_t32 dev = -1;
    ino_t64 root = -1;
    uint32 flags = 0;
    off_t block_size = 0;
    off_t io_size = 0;
    off_t total_blocks = 0;
    off_t free_blocks = 0;
    off_t total_nodes = 0;
    off_t free_nodes = 0;
    char device_name[128] = {};
    char volume_name[B_FILE_NAME_LENGTH] = {};
    char fsh_name[B_OS_NAME_LENGTH] = {};
};

// Reads the facts of device into info; B_BAD_VALUE when no such device is mounted.
status_t fs_stat_dev(dev_t32 device, fs_info* info);

class BVolume
{
public:
    BVolume() = default;
    explicit BVolume(dev_t32 device);

    status_t SetTo(dev_t32 device);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    dev_t32 Device() const { return fEntry.device; }
    status_t GetRootDirectory(BDirectory* dir) const;
    status_t GetRootPath(BPath* path) const;
    // The volume's "home" folder: the user's home folder on the boot volume,
    // "<mount point>/home" elsewhere (which may not exist).
    status_t GetHomeDirectory(BPath* path) const;

    // Bytes in all, and bytes free to an ordinary user; an error code (negative) when the
    // volume cannot be asked.
    off_t Capacity() const;
    off_t FreeBytes() const;
    // The bytes free to the user on the file system holding the folder at path, measured
    // on that folder itself (or its nearest existing parent), so that it needs no entry
    // in the mount table; a negative status when nothing along the path can be measured.
    static off_t FreeBytesAt(const std::string& path);

    // The file-system label, else the mount point. buffer holds B_FILE_NAME_LENGTH bytes.
    status_t GetName(char* name) const;
    std::string Name() const;

    bool IsRemovable() const { return fEntry.removable; }
    bool IsReadOnly() const { return fEntry.readOnly; }
    bool IsPersistent() const { return fEntry.persistent; }
    bool IsShared() const { return fEntry.shared; }
    bool KnowsAttr() const { return fEntry.native; }
    bool IsBootVolume() const;

    const MountEntry& Entry() const { return fEntry; }
    status_t GetInfo(fs_info* info) const;

    bool operator==(const BVolume& other) const;
    bool operator!=(const BVolume& other) const { return !(*this == other); }

private:
    friend class BVolumeRoster;
    MountEntry fEntry;
    status_t fStatus = B_NO_INIT;
};
