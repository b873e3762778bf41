// Opening, facts about entries, making, removing and renaming them, links, owners, modes
// and times.
#include "SystemCalls.h"

#include "HostCall.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ftw.h>
#include <unistd.h>
#include <vector>

using host::Opened;
using host::Result;

// Builds a readable path for failure records from a folder descriptor and an entry. Absolute names
// and AT_FDCWD give the entry as it is, a null entry gives an empty string, and an empty entry
// gives the folder's own path.
std::string host::PathIn(int folder, const char* entry)
{
    if (entry == nullptr || entry[0] == '/' || folder == AT_FDCWD)
        return entry != nullptr ? entry : "";
    std::string path = SystemFailure::DescriptorPath(folder);
    if (entry[0] == '\0')
        return path;
    return path + "/" + entry;
}

namespace
{

// Reads a link target of unknown length. readlink reports no truncation, so a result that fills
// the buffer is retried with twice the size; only a length below the size proves the whole target
// fit. A result of exactly PATH_MAX bytes, for example, is read again with 2 * PATH_MAX.
template <typename Call> status_t ReadWholeLink(Call call, std::string* target)
{
    for (size_t size = PATH_MAX;; size *= 2) {
        std::vector<char> buffer(size);
        // call makes one readlink attempt. A negative length ends the loop with the mapped error,
        // so a missing link or one that is not a link does not loop.
        ssize_t length = call(buffer.data(), buffer.size());
        if (length < 0)
            return StatusFromErrno(errno);
        if (size_t(length) < buffer.size()) {
            target->assign(buffer.data(), size_t(length));
            return B_OK;
        }
    }
}

} // namespace

namespace SystemCalls
{

status_t LastError()
{
    // Meaningful only straight after the failing host call, before any other call can overwrite
    // errno.
    return StatusFromErrno(errno);
}

status_t Open(const char* path, int flags, FileDescriptor* fd, mode_t mode)
{
    return Opened(host::OnPath("open", path, [&] { return open(path, flags, mode); }), fd);
}

status_t OpenAt(int folder, const char* name, int flags, FileDescriptor* fd, mode_t mode)
{
    return Opened(
        host::InFolder("openat", folder, name, [&] { return openat(folder, name, flags, mode); }),
        fd);
}

status_t Duplicate(int fd, FileDescriptor* copy)
{
    return Opened(host::OnDescriptor("dup", fd, [&] { return dup(fd); }), copy);
}

status_t MakeTemporaryFile(std::string* path, int flags, FileDescriptor* fd)
{
    // mkostemp rewrites the XXXXXX in its argument. It therefore works on a copy, and *path is
    // replaced only on success.
    std::string name = *path;
    status_t status = Opened(
        host::OnPath("mkostemp", path->c_str(), [&] { return mkostemp(name.data(), flags); }), fd);
    if (status == B_OK)
        *path = name;
    return status;
}

status_t Close(int fd)
{
    return Result(host::OnDescriptor("close", fd, [&] { return close(fd); }));
}

status_t GetStat(const char* path, struct stat* st)
{
    return Result(host::OnPath("stat", path, [&] { return stat(path, st); }));
}

status_t GetLinkStat(const char* path, struct stat* st)
{
    return Result(host::OnPath("lstat", path, [&] { return lstat(path, st); }));
}

status_t GetStatAt(int folder, const char* name, int flags, struct stat* st)
{
    return Result(
        host::InFolder("fstatat", folder, name, [&] { return fstatat(folder, name, st, flags); }));
}

status_t GetFileStat(int fd, struct stat* st)
{
    return Result(host::OnDescriptor("fstat", fd, [&] { return fstat(fd, st); }));
}

status_t Access(const char* path, int mode)
{
    return Result(host::OnPath("access", path, [&] { return access(path, mode); }));
}

status_t MakeFolder(const char* path, mode_t mode)
{
    return Result(host::OnPath("mkdir", path, [&] { return mkdir(path, mode); }));
}

status_t MakeFolderAt(int folder, const char* name, mode_t mode)
{
    return Result(
        host::InFolder("mkdirat", folder, name, [&] { return mkdirat(folder, name, mode); }));
}

status_t MakeNodeAt(int folder, const char* name, mode_t mode, dev_t device)
{
    return Result(host::InFolder("mknodat", folder, name,
                                 [&] { return mknodat(folder, name, mode, device); }));
}

status_t Unlink(const char* path)
{
    return Result(host::OnPath("unlink", path, [&] { return unlink(path); }));
}

status_t UnlinkAt(int folder, const char* name, int flags)
{
    // With AT_REMOVEDIR, the same call removes an empty folder instead of a file.
    return Result(
        host::InFolder("unlinkat", folder, name, [&] { return unlinkat(folder, name, flags); }));
}

status_t RemoveFolder(const char* path)
{
    return Result(host::OnPath("rmdir", path, [&] { return rmdir(path); }));
}

status_t RemoveTree(const char* path)
{
    // nftw calls this for each entry, children before their folder because of FTW_DEPTH. remove
    // unlinks files and removes the now-empty folders. A non-zero return makes nftw stop and
    // return that value.
    auto removeOne = [](const char* entry, const struct stat*, int, struct FTW*) {
        return host::OnPath("unlink", entry, [entry] { return remove(entry); });
    };
    // FTW_PHYS reports links themselves instead of following them. The 16 bounds the folders nftw
    // keeps open at once.
    return Result(nftw(path, removeOne, 16, FTW_DEPTH | FTW_PHYS));
}

status_t Rename(const char* from, const char* to)
{
    return Result(host::OnPath(
        "rename", from, [&] { return rename(from, to); }, to));
}

status_t RenameAt(int fromFolder, const char* fromName, int toFolder, const char* toName,
                  unsigned int flags)
{
    // renameat2 is called only when flags are given; a plain rename uses renameat.
    auto call = [&] {
        if (flags == 0)
            return renameat(fromFolder, fromName, toFolder, toName);
        return renameat2(fromFolder, fromName, toFolder, toName, flags);
    };
    return Result(host::InFolder("renameat", fromFolder, fromName, call));
}

status_t Link(const char* existing, const char* path)
{
    return Result(host::OnPath("link", path, [&] { return link(existing, path); }));
}

status_t Symlink(const char* target, const char* path)
{
    return Result(host::OnPath("symlink", path, [&] { return symlink(target, path); }));
}

status_t SymlinkAt(const char* target, int folder, const char* name)
{
    return Result(
        host::InFolder("symlinkat", folder, name, [&] { return symlinkat(target, folder, name); }));
}

status_t ReadLink(const char* path, std::string* target)
{
    return ReadWholeLink(
        [path](char* buffer, size_t size) {
            return host::OnPath("readlink", path, [&] { return readlink(path, buffer, size); });
        },
        target);
}

status_t ReadLinkAt(int folder, const char* name, std::string* target)
{
    return ReadWholeLink(
        [folder, name](char* buffer, size_t size) {
            return host::InFolder("readlinkat", folder, name,
                                  [&] { return readlinkat(folder, name, buffer, size); });
        },
        target);
}

status_t ChangeMode(int fd, mode_t mode)
{
    return Result(host::OnDescriptor("fchmod", fd, [&] { return fchmod(fd, mode); }));
}

status_t ChangeOwner(int fd, uid_t owner, gid_t group)
{
    return Result(host::OnDescriptor("fchown", fd, [&] { return fchown(fd, owner, group); }));
}

status_t ChangeOwnerAt(int folder, const char* name, uid_t owner, gid_t group, int flags)
{
    return Result(host::InFolder("fchownat", folder, name,
                                 [&] { return fchownat(folder, name, owner, group, flags); }));
}

status_t SetTimes(int fd, const struct timespec times[2])
{
    return Result(host::OnDescriptor("futimens", fd, [&] { return futimens(fd, times); }));
}

status_t SetTimesAt(int folder, const char* name, const struct timespec times[2], int flags)
{
    return Result(host::InFolder("utimensat", folder, name,
                                 [&] { return utimensat(folder, name, times, flags); }));
}

} // namespace SystemCalls
