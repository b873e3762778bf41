#include "SystemCalls.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <ftw.h>
#include <glob.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

status_t Result(int result)
{
    return result == 0 ? B_OK : StatusFromErrno(errno);
}

status_t Opened(int fd, FileDescriptor* out)
{
    if (fd < 0)
        return StatusFromErrno(errno);
    *out = FileDescriptor(fd);
    return B_OK;
}

// Attribute calls: the answers the file system gives about attributes themselves.
status_t AttributeError(int error)
{
    switch (error) {
    case E2BIG:
        return B_UNSUPPORTED; // a value too large is one this file system cannot keep
    case EPERM:
        return B_NOT_ALLOWED;
    default:
        return StatusFromErrno(error);
    }
}

// Reads an attribute value or name list whose length is asked first, asking again while
// it grows between the two calls (ERANGE).
template <typename Call> status_t ReadGrowing(Call call, std::vector<char>* out)
{
    for (;;) {
        ssize_t size = call(nullptr, 0);
        if (size < 0)
            return AttributeError(errno);
        std::vector<char> buffer(size_t(size) + 1);
        ssize_t got = call(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(size_t(got));
            *out = std::move(buffer);
            return B_OK;
        }
        if (errno != ERANGE)
            return AttributeError(errno);
    }
}

template <typename Call> status_t ReadAttribute(Call call, std::vector<uint8>* value)
{
    std::vector<char> bytes;
    status_t status = ReadGrowing(call, &bytes);
    if (status != B_OK)
        return status;
    value->assign(bytes.begin(), bytes.end());
    return B_OK;
}

template <typename Call> status_t ListAttributeNames(Call call, std::vector<std::string>* names)
{
    std::vector<char> list;
    status_t status = ReadGrowing(call, &list);
    if (status != B_OK)
        return status;
    std::vector<std::string> result;
    for (size_t at = 0; at < list.size();) {
        size_t end = at;
        while (end < list.size() && list[end] != '\0')
            end++;
        if (end > at)
            result.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    *names = std::move(result);
    return B_OK;
}

template <typename Call> status_t ReadWholeLink(Call call, std::string* target)
{
    for (size_t size = PATH_MAX;; size *= 2) {
        std::vector<char> buffer(size);
        ssize_t length = call(buffer.data(), buffer.size());
        if (length < 0)
            return StatusFromErrno(errno);
        if (size_t(length) < buffer.size()) {
            target->assign(buffer.data(), size_t(length));
            return B_OK;
        }
    }
}

status_t ReadNames(DIR* dir, std::vector<std::string>* names, size_t most = SIZE_MAX)
{
    std::vector<std::string> result;
    errno = 0;
    while (result.size() < most) {
        struct dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            result.push_back(entry->d_name);
        errno = 0;
    }
    status_t status = errno != 0 ? StatusFromErrno(errno) : B_OK;
    closedir(dir);
    if (status == B_OK)
        *names = std::move(result);
    return status;
}

// Repeats a read or write interrupted by a signal; the bytes moved go to done.
template <typename Call> status_t Retried(Call call, size_t* done)
{
    for (;;) {
        ssize_t moved = call();
        if (moved >= 0) {
            *done = size_t(moved);
            return B_OK;
        }
        if (errno != EINTR)
            return StatusFromErrno(errno);
    }
}

// Reads with step(at, &got) until size bytes or the end; done is what arrived.
template <typename Step> status_t ReadUntilFull(Step step, size_t size, size_t* done)
{
    *done = 0;
    while (*done < size) {
        size_t got = 0;
        status_t status = step(*done, &got);
        if (status != B_OK)
            return status;
        if (got == 0)
            break;
        *done += got;
    }
    return B_OK;
}

// Writes with step(at, &wrote) until size bytes; a write that takes nothing is an I/O
// error. done (may be null) is what was written, also on failure.
template <typename Step> status_t WriteUntilAll(Step step, size_t size, size_t* done)
{
    size_t total = 0;
    status_t status = B_OK;
    while (total < size) {
        size_t wrote = 0;
        status = step(total, &wrote);
        if (status == B_OK && wrote == 0)
            status = B_IO_ERROR;
        if (status != B_OK)
            break;
        total += wrote;
    }
    if (done != nullptr)
        *done = total;
    return status;
}

} // namespace

status_t SystemCalls::LastError()
{
    return StatusFromErrno(errno);
}

status_t SystemCalls::Open(const char* path, int flags, FileDescriptor* fd, mode_t mode)
{
    return Opened(open(path, flags, mode), fd);
}

status_t SystemCalls::OpenAt(int folder, const char* name, int flags, FileDescriptor* fd,
                             mode_t mode)
{
    return Opened(openat(folder, name, flags, mode), fd);
}

status_t SystemCalls::Duplicate(int fd, FileDescriptor* copy)
{
    return Opened(dup(fd), copy);
}

status_t SystemCalls::MakeTemporaryFile(std::string* path, int flags, FileDescriptor* fd)
{
    std::string name = *path;
    status_t status = Opened(mkostemp(name.data(), flags), fd);
    if (status == B_OK)
        *path = name;
    return status;
}

status_t SystemCalls::Close(int fd)
{
    return Result(close(fd));
}

status_t SystemCalls::GetStat(const char* path, struct stat* st)
{
    return Result(stat(path, st));
}

status_t SystemCalls::GetLinkStat(const char* path, struct stat* st)
{
    return Result(lstat(path, st));
}

status_t SystemCalls::GetStatAt(int folder, const char* name, int flags, struct stat* st)
{
    return Result(fstatat(folder, name, st, flags));
}

status_t SystemCalls::GetFileStat(int fd, struct stat* st)
{
    return Result(fstat(fd, st));
}

status_t SystemCalls::Access(const char* path, int mode)
{
    return Result(access(path, mode));
}

status_t SystemCalls::MakeFolder(const char* path, mode_t mode)
{
    return Result(mkdir(path, mode));
}

status_t SystemCalls::MakeFolderAt(int folder, const char* name, mode_t mode)
{
    return Result(mkdirat(folder, name, mode));
}

status_t SystemCalls::MakeNodeAt(int folder, const char* name, mode_t mode, dev_t device)
{
    return Result(mknodat(folder, name, mode, device));
}

status_t SystemCalls::Unlink(const char* path)
{
    return Result(unlink(path));
}

status_t SystemCalls::UnlinkAt(int folder, const char* name, int flags)
{
    return Result(unlinkat(folder, name, flags));
}

status_t SystemCalls::RemoveFolder(const char* path)
{
    return Result(rmdir(path));
}

status_t SystemCalls::RemoveTree(const char* path)
{
    auto removeOne = [](const char* entry, const struct stat*, int, struct FTW*) {
        return remove(entry);
    };
    return Result(nftw(path, removeOne, 16, FTW_DEPTH | FTW_PHYS));
}

status_t SystemCalls::Rename(const char* from, const char* to)
{
    return Result(rename(from, to));
}

status_t SystemCalls::RenameAt(int fromFolder, const char* fromName, int toFolder,
                               const char* toName, unsigned int flags)
{
    if (flags == 0)
        return Result(renameat(fromFolder, fromName, toFolder, toName));
    return Result(renameat2(fromFolder, fromName, toFolder, toName, flags));
}

status_t SystemCalls::Link(const char* existing, const char* path)
{
    return Result(link(existing, path));
}

status_t SystemCalls::Symlink(const char* target, const char* path)
{
    return Result(symlink(target, path));
}

status_t SystemCalls::SymlinkAt(const char* target, int folder, const char* name)
{
    return Result(symlinkat(target, folder, name));
}

status_t SystemCalls::ReadLink(const char* path, std::string* target)
{
    return ReadWholeLink([path](char* buffer, size_t size) { return readlink(path, buffer, size); },
                         target);
}

status_t SystemCalls::ReadLinkAt(int folder, const char* name, std::string* target)
{
    return ReadWholeLink(
        [folder, name](char* buffer, size_t size) {
            return readlinkat(folder, name, buffer, size);
        },
        target);
}

status_t SystemCalls::ChangeMode(int fd, mode_t mode)
{
    return Result(fchmod(fd, mode));
}

status_t SystemCalls::ChangeModeAt(int folder, const char* name, mode_t mode, int flags)
{
    return Result(fchmodat(folder, name, mode, flags));
}

status_t SystemCalls::ChangeOwner(int fd, uid_t owner, gid_t group)
{
    return Result(fchown(fd, owner, group));
}

status_t SystemCalls::ChangeOwnerAt(int folder, const char* name, uid_t owner, gid_t group,
                                    int flags)
{
    return Result(fchownat(folder, name, owner, group, flags));
}

status_t SystemCalls::SetTimes(int fd, const struct timespec times[2])
{
    return Result(futimens(fd, times));
}

status_t SystemCalls::SetTimesAt(int folder, const char* name, const struct timespec times[2],
                                 int flags)
{
    return Result(utimensat(folder, name, times, flags));
}

status_t SystemCalls::Read(int fd, void* buffer, size_t size, size_t* done)
{
    return Retried([&] { return read(fd, buffer, size); }, done);
}

status_t SystemCalls::ReadFull(int fd, void* buffer, size_t size, size_t* done)
{
    char* bytes = static_cast<char*>(buffer);
    return ReadUntilFull(
        [&](size_t at, size_t* got) { return Read(fd, bytes + at, size - at, got); }, size, done);
}

status_t SystemCalls::Write(int fd, const void* buffer, size_t size, size_t* done)
{
    return Retried([&] { return write(fd, buffer, size); }, done);
}

status_t SystemCalls::WriteFull(int fd, const void* buffer, size_t size, size_t* done)
{
    const char* bytes = static_cast<const char*>(buffer);
    return WriteUntilAll(
        [&](size_t at, size_t* wrote) { return Write(fd, bytes + at, size - at, wrote); }, size,
        done);
}

status_t SystemCalls::ReadAt(int fd, void* buffer, size_t size, off_t offset, size_t* done)
{
    return Retried([&] { return pread(fd, buffer, size, offset); }, done);
}

status_t SystemCalls::ReadFullAt(int fd, void* buffer, size_t size, off_t offset, size_t* done)
{
    char* bytes = static_cast<char*>(buffer);
    return ReadUntilFull(
        [&](size_t at, size_t* got) {
            return ReadAt(fd, bytes + at, size - at, offset + off_t(at), got);
        },
        size, done);
}

status_t SystemCalls::WriteAt(int fd, const void* buffer, size_t size, off_t offset, size_t* done)
{
    return Retried([&] { return pwrite(fd, buffer, size, offset); }, done);
}

status_t SystemCalls::WriteFullAt(int fd, const void* buffer, size_t size, off_t offset,
                                  size_t* done)
{
    const char* bytes = static_cast<const char*>(buffer);
    return WriteUntilAll(
        [&](size_t at, size_t* wrote) {
            return WriteAt(fd, bytes + at, size - at, offset + off_t(at), wrote);
        },
        size, done);
}

status_t SystemCalls::Seek(int fd, off_t offset, int whence, off_t* position)
{
    off_t result = lseek(fd, offset, whence);
    if (result < 0)
        return StatusFromErrno(errno);
    if (position != nullptr)
        *position = result;
    return B_OK;
}

status_t SystemCalls::Truncate(int fd, off_t size)
{
    return Result(ftruncate(fd, size));
}

status_t SystemCalls::Sync(int fd)
{
    return Result(fsync(fd));
}

status_t SystemCalls::SyncData(int fd)
{
    return Result(fdatasync(fd));
}

status_t SystemCalls::CopyRange(int from, int to, size_t size, size_t* done)
{
    ssize_t copied = copy_file_range(from, nullptr, to, nullptr, size, 0);
    if (copied >= 0) {
        *done = size_t(copied);
        return B_OK;
    }
    switch (errno) {
    case EXDEV:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case EBADF:
        return B_UNSUPPORTED;
    default:
        return StatusFromErrno(errno);
    }
}

status_t SystemCalls::Lock(int fd, int operation)
{
    return Result(flock(fd, operation));
}

pid_t SystemCalls::LockHolder(const struct stat& st)
{
    FILE* locks = fopen("/proc/locks", "re");
    if (locks == nullptr)
        return 0;
    // Lines read "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
    char line[512];
    pid_t found = 0;
    while (found == 0 && fgets(line, sizeof(line), locks) != nullptr) {
        char kind[32], mode[32], access[32];
        long pid = 0;
        unsigned int high = 0, low = 0;
        unsigned long long inode = 0;
        if (sscanf(line, "%*[^:]: %31s %31s %31s %ld %x:%x:%llu", kind, mode, access, &pid, &high,
                   &low, &inode) != 7)
            continue;
        if (inode == st.st_ino && high == major(st.st_dev) && low == minor(st.st_dev))
            found = pid_t(pid);
    }
    fclose(locks);
    return found;
}

status_t SystemCalls::GetAttribute(int fd, const char* name, std::vector<uint8>* value)
{
    return ReadAttribute(
        [fd, name](char* buffer, size_t size) { return fgetxattr(fd, name, buffer, size); }, value);
}

status_t SystemCalls::GetLinkAttribute(const char* path, const char* name,
                                       std::vector<uint8>* value)
{
    return ReadAttribute(
        [path, name](char* buffer, size_t size) { return lgetxattr(path, name, buffer, size); },
        value);
}

status_t SystemCalls::SetAttribute(int fd, const char* name, const void* value, size_t size,
                                   int flags)
{
    return fsetxattr(fd, name, value, size, flags) == 0 ? B_OK : AttributeError(errno);
}

status_t SystemCalls::SetLinkAttribute(const char* path, const char* name, const void* value,
                                       size_t size, int flags)
{
    return lsetxattr(path, name, value, size, flags) == 0 ? B_OK : AttributeError(errno);
}

status_t SystemCalls::RemoveAttribute(int fd, const char* name)
{
    return fremovexattr(fd, name) == 0 ? B_OK : AttributeError(errno);
}

status_t SystemCalls::RemoveLinkAttribute(const char* path, const char* name)
{
    return lremovexattr(path, name) == 0 ? B_OK : AttributeError(errno);
}

status_t SystemCalls::ListAttributes(int fd, std::vector<std::string>* names)
{
    return ListAttributeNames(
        [fd](char* buffer, size_t size) { return flistxattr(fd, buffer, size); }, names);
}

status_t SystemCalls::ListLinkAttributes(const char* path, std::vector<std::string>* names)
{
    return ListAttributeNames(
        [path](char* buffer, size_t size) { return llistxattr(path, buffer, size); }, names);
}

status_t SystemCalls::ListFolder(const char* path, std::vector<std::string>* names)
{
    // Listing leaves the folder's access time alone where the process may ask for that.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = open(path, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = open(path, kFlags);
    if (fd < 0)
        return StatusFromErrno(errno);
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        status_t status = StatusFromErrno(errno);
        close(fd);
        return status;
    }
    return ReadNames(dir, names);
}

status_t SystemCalls::ListSomeOfFolder(const char* path, size_t most,
                                       std::vector<std::string>* names)
{
    DIR* dir = opendir(path);
    if (dir == nullptr)
        return StatusFromErrno(errno);
    return ReadNames(dir, names, most);
}

status_t SystemCalls::ListFolderAt(int folder, std::vector<std::string>* names)
{
    int copy = dup(folder);
    if (copy < 0)
        return StatusFromErrno(errno);
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        status_t status = StatusFromErrno(errno);
        close(copy);
        return status;
    }
    // The copy shares the folder's position: start from the first entry.
    rewinddir(dir);
    return ReadNames(dir, names);
}

status_t SystemCalls::GetVolumeStat(const char* path, struct statvfs* st)
{
    return Result(statvfs(path, st));
}

status_t SystemCalls::GetFileVolumeStat(int fd, struct statvfs* st)
{
    return Result(fstatvfs(fd, st));
}

status_t SystemCalls::GetWorkingFolder(std::string* path)
{
    for (size_t size = PATH_MAX;; size *= 2) {
        std::vector<char> buffer(size);
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            path->assign(buffer.data());
            return B_OK;
        }
        if (errno != ERANGE)
            return StatusFromErrno(errno);
    }
}

status_t SystemCalls::RealPath(const char* path, std::string* resolved)
{
    char* result = realpath(path, nullptr);
    if (result == nullptr)
        return StatusFromErrno(errno);
    resolved->assign(result);
    free(result);
    return B_OK;
}

pid_t SystemCalls::ProcessId()
{
    return getpid();
}

status_t SystemCalls::SignalGroup(pid_t group, int signal)
{
    if (group <= 0)
        return B_BAD_VALUE;
    return Result(kill(-group, signal));
}

status_t SystemCalls::GetCreationTime(int folder, const char* name, int flags, time_t* created)
{
    struct statx sx;
    if (statx(folder, name, flags, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return StatusFromErrno(errno);
    if ((sx.stx_mask & STATX_BTIME) == 0)
        return B_UNSUPPORTED;
    *created = time_t(sx.stx_btime.tv_sec);
    return B_OK;
}

status_t SystemCalls::RaiseDescriptorLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return StatusFromErrno(errno);
    if (limit.rlim_cur == limit.rlim_max)
        return B_OK;
    limit.rlim_cur = limit.rlim_max;
    return Result(setrlimit(RLIMIT_NOFILE, &limit));
}

status_t SystemCalls::GetRandomBytes(void* buffer, size_t size)
{
    uint8* bytes = static_cast<uint8*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? StatusFromErrno(errno) : B_IO_ERROR;
        bytes += got;
        size -= size_t(got);
    }
    return B_OK;
}

status_t SystemCalls::GetRealTime(struct timespec* now)
{
    return Result(clock_gettime(CLOCK_REALTIME, now));
}

void SystemCalls::Sleep(bigtime_t microseconds)
{
    struct timespec left = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

status_t SystemCalls::RaiseSignal(int signal)
{
    return raise(signal) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t SystemCalls::MatchPaths(const char* pattern, std::vector<std::string>* paths)
{
    if (pattern == nullptr || paths == nullptr)
        return B_BAD_VALUE;
    glob_t matches{};
    int result = glob(pattern, 0, nullptr, &matches);
    std::vector<std::string> found;
    if (result == 0) {
        for (size_t i = 0; i < matches.gl_pathc; i++)
            found.emplace_back(matches.gl_pathv[i]);
    }
    globfree(&matches);
    if (result == GLOB_NOSPACE)
        return B_NO_MEMORY;
    if (result != 0 && result != GLOB_NOMATCH)
        return B_ERROR;
    *paths = std::move(found);
    return B_OK;
}

dev_t SystemCalls::MakeDevice(unsigned int major, unsigned int minor)
{
    return makedev(major, minor);
}
