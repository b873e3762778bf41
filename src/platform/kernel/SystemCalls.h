// The one seam between the kits and the operating system's file and process calls: plain
// functions without state, defined by concern (SystemCalls*.cpp). Every call is made here
// once and its errno becomes a status_t here (StatusFromErrno); callers outside this room
// include no system header and read no errno. Every call asks the fault table
// (SystemFaults) first and leaves its failure, with its name and path, in the thread's
// SystemFailure record. Flags, modes and the stat records are the host's own
// (HostTypes.h): they are data, not calls.
//
// Every function returns B_OK or the mapped error and leaves its outputs untouched on
// failure, unless its comment says otherwise. No function retries a call the caller may
// want to see interrupted, except where the comment says EINTR is retried. All functions
// may be called from any thread.
#pragma once

#include "ErrnoStatus.h"
#include "FileDescriptor.h"
#include "HostTypes.h"
#include "SupportDefs.h"

#include <string>
#include <vector>

namespace SystemCalls
{

// The calling thread's errno as a status: for callers of host functions outside the
// seam's list that report through errno.
status_t LastError();

// Opening and closing. Open and OpenAt return a new owned descriptor in *fd.
status_t Open(const char* path, int flags, FileDescriptor* fd, mode_t mode = 0);
status_t OpenAt(int folder, const char* name, int flags, FileDescriptor* fd, mode_t mode = 0);
// A second descriptor for the same open file (dup).
status_t Duplicate(int fd, FileDescriptor* copy);
status_t Close(int fd);
// Makes and opens a new file from a path ending in "XXXXXX", which is replaced in
// *path by the name chosen (mkostemp; flags such as O_CLOEXEC).
status_t MakeTemporaryFile(std::string* path, int flags, FileDescriptor* fd);

// Facts about entries: following links (GetStat), not following the last one
// (GetLinkStat), relative to an open folder with AT_* flags (GetStatAt), of an open
// file (GetFileStat).
status_t GetStat(const char* path, struct stat* st);
status_t GetLinkStat(const char* path, struct stat* st);
status_t GetStatAt(int folder, const char* name, int flags, struct stat* st);
status_t GetFileStat(int fd, struct stat* st);
// Whether the process may reach path in the given way (access: F_OK, R_OK...).
status_t Access(const char* path, int mode);

// Making and removing entries.
status_t MakeFolder(const char* path, mode_t mode);
status_t MakeFolderAt(int folder, const char* name, mode_t mode);
status_t MakeNodeAt(int folder, const char* name, mode_t mode, dev_t device);
status_t Unlink(const char* path);
// flags 0 or AT_REMOVEDIR.
status_t UnlinkAt(int folder, const char* name, int flags);
status_t RemoveFolder(const char* path);
// Removes an entry and everything below it, deepest first, never following a link;
// stops at the first entry that cannot be removed.
status_t RemoveTree(const char* path);
status_t Rename(const char* from, const char* to);
// flags 0 (replaces an existing target), RENAME_NOREPLACE (B_FILE_EXISTS when the
// target exists; B_BAD_VALUE when the file system cannot refuse atomically) or
// RENAME_EXCHANGE.
status_t RenameAt(int fromFolder, const char* fromName, int toFolder, const char* toName,
                  unsigned int flags = 0);
status_t Link(const char* existing, const char* path);
status_t Symlink(const char* target, const char* path);
status_t SymlinkAt(const char* target, int folder, const char* name);
// The whole target of a symbolic link, however long.
status_t ReadLink(const char* path, std::string* target);
status_t ReadLinkAt(int folder, const char* name, std::string* target);

// Owners, modes and times.
status_t ChangeMode(int fd, mode_t mode);
status_t ChangeOwner(int fd, uid_t owner, gid_t group);
status_t ChangeOwnerAt(int folder, const char* name, uid_t owner, gid_t group, int flags);
// times[0] is the access time, times[1] the modification time (UTIME_NOW/UTIME_OMIT
// as the host defines them).
status_t SetTimes(int fd, const struct timespec times[2]);
status_t SetTimesAt(int folder, const char* name, const struct timespec times[2], int flags);

// Reading and writing at the file position; EINTR is retried. Read and Write make one
// transfer (*done may be short; 0 read bytes is the end of the file). ReadFull reads
// until size bytes or the end of the file; WriteFull writes all size bytes, B_IO_ERROR
// when the file takes none. *done (may be null for WriteFull) counts the bytes moved,
// also on failure.
status_t Read(int fd, void* buffer, size_t size, size_t* done);
status_t ReadFull(int fd, void* buffer, size_t size, size_t* done);
status_t Write(int fd, const void* buffer, size_t size, size_t* done);
status_t WriteFull(int fd, const void* buffer, size_t size, size_t* done = nullptr);
// The same at an offset, without moving the file position.
status_t ReadAt(int fd, void* buffer, size_t size, off_t offset, size_t* done);
status_t ReadFullAt(int fd, void* buffer, size_t size, off_t offset, size_t* done);
status_t WriteAt(int fd, const void* buffer, size_t size, off_t offset, size_t* done);
status_t WriteFullAt(int fd, const void* buffer, size_t size, off_t offset, size_t* done = nullptr);
// Moves the file position (SEEK_SET/CUR/END); *position (may be null) gets the new one.
status_t Seek(int fd, off_t offset, int whence, off_t* position = nullptr);
status_t Truncate(int fd, off_t size);
status_t Sync(int fd);
status_t SyncData(int fd);
// One in-kernel copy of up to size bytes between the file positions; *done 0 is the
// end of the source. B_UNSUPPORTED when these two files cannot be copied this way
// (another file system, no support), so the caller copies through a buffer instead;
// B_INTERRUPTED is returned, not retried.
status_t CopyRange(int from, int to, size_t size, size_t* done);

// Advisory whole-file locks (flock: LOCK_SH/LOCK_EX/LOCK_UN, | LOCK_NB). B_WOULD_BLOCK
// when LOCK_NB finds the lock taken; B_INTERRUPTED is returned, not retried.
status_t Lock(int fd, int operation);
// The process holding a whole-file lock on the node st describes, from the kernel's
// table of locks; 0 when there is none or the table cannot be read.
pid_t LockHolder(const struct stat& st);

// Extended attributes of an open file (fd) or of an entry, not following a last
// symbolic link (Link*). B_UNSUPPORTED when the file system keeps none on this entry
// or, when setting, none of this size; B_ENTRY_NOT_FOUND when the attribute is missing;
// B_NOT_ALLOWED when attributes of this namespace are refused for this node whatever
// its permissions (a link, a device, an immutable file), B_PERMISSION_DENIED when its
// permissions refuse them. GetAttribute reads the whole value however it grows
// meanwhile. SetAttribute flags are 0, XATTR_CREATE or XATTR_REPLACE.
status_t GetAttribute(int fd, const char* name, std::vector<uint8>* value);
status_t GetLinkAttribute(const char* path, const char* name, std::vector<uint8>* value);
status_t SetAttribute(int fd, const char* name, const void* value, size_t size, int flags = 0);
status_t SetLinkAttribute(const char* path, const char* name, const void* value, size_t size,
                          int flags = 0);
status_t RemoveAttribute(int fd, const char* name);
status_t RemoveLinkAttribute(const char* path, const char* name);
// The attribute names, in the order the file system gives them.
status_t ListAttributes(int fd, std::vector<std::string>* names);
status_t ListLinkAttributes(const char* path, std::vector<std::string>* names);
// An attribute call's status as every other call reports it (B_NOT_ALLOWED becomes
// B_PERMISSION_DENIED), for callers passing it on.
inline status_t PlainStatus(status_t status)
{
    return status == B_NOT_ALLOWED ? B_PERMISSION_DENIED : status;
}

// The entry names of a folder, without "." and "..", in the order the file system
// gives them; ListFolderAt reads an open folder from its start and leaves fd as it was.
// ListFolder leaves the folder's access time alone where permitted (O_NOATIME).
status_t ListFolder(const char* path, std::vector<std::string>* names);
status_t ListFolderAt(int folder, std::vector<std::string>* names);
// At most the first most names of ListFolder, read no further (a cheap look at
// whether a large folder holds anything).
status_t ListSomeOfFolder(const char* path, size_t most, std::vector<std::string>* names);

// Volume facts of the file system holding path.
status_t GetVolumeStat(const char* path, struct statvfs* st);

// The process's working folder, and the absolute path of an existing entry with every
// link, "." and ".." resolved.
status_t GetWorkingFolder(std::string* path);
status_t RealPath(const char* path, std::string* resolved);

// Processes: the caller's own id, and a signal to every process of a group.
pid_t ProcessId();
status_t SignalGroup(pid_t group, int signal);

// The creation time of an entry relative to folder, with AT_* flags (AT_EMPTY_PATH and
// an empty name for the open file folder itself). B_UNSUPPORTED when the file system
// does not record it.
status_t GetCreationTime(int folder, const char* name, int flags, time_t* created);

// Raises the process's limit of open descriptors to its hard limit: a walk with open
// folder handles holds one per level of a tree.
status_t RaiseDescriptorLimit();

// Fills buffer from the kernel's random generator; an error when it cannot be read
// in full.
status_t GetRandomBytes(void* buffer, size_t size);
// The wall clock, for values that only need to differ between runs.
status_t GetRealTime(struct timespec* now);
// Blocks the calling thread for about the given time (EINTR is retried).
void Sleep(bigtime_t microseconds);
// Sends a signal to the calling process itself.
status_t RaiseSignal(int signal);

// Path patterns and device numbers, for the storage kit's folder and mount lookups.
// The existing paths that match a shell pattern ("*", "?", "[...]"), sorted; B_OK with
// an empty list when none match.
status_t MatchPaths(const char* pattern, std::vector<std::string>* paths);
// The device number of a major and minor number, as stat results carry it.
dev_t MakeDevice(unsigned int major, unsigned int minor);
} // namespace SystemCalls
