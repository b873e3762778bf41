/*
 * Wraps one mount-table entry, looked up by device number, as a BVolume. Identity facts such as
 * label, flags and mount point come from that copied entry, while sizes come from statvfs on the
 * mount point at each call. Every accessor first checks fStatus, which SetTo sets and Unset
 * clears. FreeBytesAt, in contrast, measures any path without a mount entry.
 */
#include "Volume.h"

#include "Directory.h"
#include "FolderRoots.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cstdio>

BVolume::BVolume(dev_t32 device)
{
    SetTo(device);
}

status_t BVolume::SetTo(dev_t32 device)
{
    // Clearing first means a failed lookup leaves an empty entry with B_BAD_VALUE, not the
    // previous volume.
    Unset();
    MountEntry entry;
    if (!MountTable::FindDevice(device, &entry))
        return fStatus = B_BAD_VALUE;
    fEntry = std::move(entry);
    return fStatus = B_OK;
}

void BVolume::Unset()
{
    fEntry = MountEntry();
    fStatus = B_NO_INIT;
}

status_t BVolume::GetRootDirectory(BDirectory* dir) const
{
    if (dir == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    return dir->SetTo(fEntry.mountPoint.c_str());
}

status_t BVolume::GetRootPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    return path->SetTo(fEntry.mountPoint.c_str());
}

status_t BVolume::GetHomeDirectory(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (IsBootVolume())
        return path->SetTo(HomeFolder().c_str());
    return path->SetTo(fEntry.mountPoint.c_str(), "home");
}

off_t BVolume::Capacity() const
{
    // Errors are returned as negative off_t values, which callers tell apart from sizes by sign.
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct statvfs info;
    status_t status = SystemCalls::GetVolumeStat(fEntry.mountPoint.c_str(), &info);
    if (status != B_OK)
        return status;
    // Fragment count times fragment size; for example 1000 blocks of 4096 bytes gives 4,096,000.
    return off_t(info.f_blocks) * off_t(info.f_frsize);
}

off_t BVolume::FreeBytes() const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct statvfs info;
    status_t status = SystemCalls::GetVolumeStat(fEntry.mountPoint.c_str(), &info);
    if (status != B_OK)
        return status;
    // f_bavail leaves out blocks reserved for the privileged user.
    return off_t(info.f_bavail) * off_t(info.f_frsize);
}

off_t BVolume::FreeBytesAt(const std::string& path)
{
    if (path.empty())
        return B_BAD_VALUE;
    std::string current = path;
    struct statvfs info;
    status_t status = SystemCalls::GetVolumeStat(current.c_str(), &info);
    // Only a missing entry leads to its parent, and other errors are returned. For example,
    // "/mnt/new/a" is tried as "/mnt/new", then "/mnt"; "build/out" goes to "build" and then ".".
    // A name with no slash goes to ".", and the climb ends at "/" or ".".
    while (status == B_ENTRY_NOT_FOUND && current != "/" && current != ".") {
        const size_t slash = current.find_last_of('/');
        current = slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash));
        status = SystemCalls::GetVolumeStat(current.c_str(), &info);
    }
    if (status != B_OK)
        return status;
    return off_t(info.f_bavail) * off_t(info.f_frsize);
}

std::string BVolume::Name() const
{
    if (fStatus != B_OK)
        return std::string();
    return fEntry.label.empty() ? fEntry.mountPoint : fEntry.label;
}

status_t BVolume::GetName(char* name) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Names longer than the buffer are truncated by snprintf to B_FILE_NAME_LENGTH - 1 bytes plus
    // the terminator.
    snprintf(name, B_FILE_NAME_LENGTH, "%s", Name().c_str());
    return B_OK;
}

bool BVolume::IsBootVolume() const
{
    MountEntry boot;
    // Both device and mount point must match, so a second mount of the boot device elsewhere is
    // not the boot volume.
    return fStatus == B_OK && MountTable::BootEntry(&boot) && boot.device == fEntry.device &&
           boot.mountPoint == fEntry.mountPoint;
}

status_t BVolume::GetInfo(fs_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    *info = fs_info();
    info->dev = fEntry.device;
    struct stat st;
    if (SystemCalls::GetStat(fEntry.mountPoint.c_str(), &st) == B_OK)
        info->root = ino_t64(st.st_ino);
    // A native volume reports both MIME and attribute support; B_FS_HAS_QUERY is never set here.
    info->flags = (fEntry.readOnly ? uint32(B_FS_IS_READONLY) : 0u) |
                  (fEntry.removable ? uint32(B_FS_IS_REMOVABLE) : 0u) |
                  (fEntry.persistent ? uint32(B_FS_IS_PERSISTENT) : 0u) |
                  (fEntry.shared ? uint32(B_FS_IS_SHARED) : 0u) |
                  (fEntry.native ? uint32(B_FS_HAS_MIME | B_FS_HAS_ATTR) : 0u);
    struct statvfs vfs;
    if (SystemCalls::GetVolumeStat(fEntry.mountPoint.c_str(), &vfs) == B_OK) {
        info->block_size = off_t(vfs.f_frsize);
        info->io_size = off_t(vfs.f_bsize);
        info->total_blocks = off_t(vfs.f_blocks);
        info->free_blocks = off_t(vfs.f_bavail);
        info->total_nodes = off_t(vfs.f_files);
        info->free_nodes = off_t(vfs.f_ffree);
    }
    snprintf(info->device_name, sizeof(info->device_name), "%s", fEntry.source.c_str());
    snprintf(info->volume_name, sizeof(info->volume_name), "%s", Name().c_str());
    snprintf(info->fsh_name, sizeof(info->fsh_name), "%s",
             fEntry.native ? "bfs" : fEntry.fileSystem.c_str());
    return B_OK;
}

bool BVolume::operator==(const BVolume& other) const
{
    // Two volumes that are not initialized compare equal when their statuses match. An initialized
    // volume never equals an uninitialized one.
    if (fStatus != B_OK || other.fStatus != B_OK)
        return fStatus == other.fStatus;
    return fEntry.device == other.fEntry.device;
}

status_t fs_stat_dev(dev_t32 device, fs_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    BVolume volume(device);
    if (volume.InitCheck() != B_OK)
        return volume.InitCheck();
    return volume.GetInfo(info);
}
