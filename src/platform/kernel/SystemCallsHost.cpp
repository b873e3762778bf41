// Folder listings, volumes, the working folder, the process, random bytes, the clock,
// path patterns and device numbers.
#include "SystemCalls.h"

#include "HostCall.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <glob.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using host::Result;

namespace
{

// Reads the names of an open folder stream and closes it; path names it in a failure.
status_t ReadNames(DIR* dir, const char* path, std::vector<std::string>* names,
                   size_t most = SIZE_MAX)
{
    std::vector<std::string> result;
    // An injected failure for "readdir" on this path, or on the descriptor's path when path is
    // null, stops the listing before any entry is read, as if readdir had failed.
    int error = SystemFaults::ErrorFor("readdir", path, dirfd(dir));
    // most caps the count of names kept; "." and ".." do not count toward it.
    while (error == 0 && result.size() < most) {
        // errno is cleared first because readdir returns null both at the end and on an error.
        // Only a nonzero errno tells the two apart.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            result.push_back(entry->d_name);
    }
    if (error != 0)
        SystemFailure::Record("readdir", path != nullptr ? path : "", error);
    // The stream is closed on every path, and that also closes the descriptor it owns. names is
    // replaced only when the listing succeeded.
    closedir(dir);
    if (error == 0)
        *names = std::move(result);
    return StatusFromErrno(error);
}

// A folder stream on a new descriptor, which it then owns; null with errno set.
DIR* StreamOf(int fd)
{
    // A negative fd means the open or dup already failed, and errno still holds its error.
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        // No stream owns the descriptor when fdopendir fails, so it is closed here. errno is saved
        // around close so the caller sees fdopendir's error.
        close(fd);
        errno = error;
    }
    return dir;
}

} // namespace

namespace SystemCalls
{

status_t ListFolder(const char* path, std::vector<std::string>* names)
{
    // Listing leaves the folder's access time alone where the process may ask for that.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = host::OnPath("open", path, [&] {
        int opened = open(path, kFlags | O_NOATIME);
        // O_NOATIME is refused with EPERM when the caller neither owns the folder nor has the
        // privilege to skip access times. The open is then retried without it.
        return opened < 0 && errno == EPERM ? open(path, kFlags) : opened;
    });
    DIR* dir = StreamOf(fd);
    if (dir == nullptr)
        return StatusFromErrno(errno);
    return ReadNames(dir, path, names);
}

status_t ListSomeOfFolder(const char* path, size_t most, std::vector<std::string>* names)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // Unlike ListFolder, this open does not ask for O_NOATIME.
    DIR* dir = StreamOf(host::OnPath("open", path, [&] { return open(path, kFlags); }));
    if (dir == nullptr)
        return StatusFromErrno(errno);
    return ReadNames(dir, path, names, most);
}

status_t ListFolderAt(int folder, std::vector<std::string>* names)
{
    // The duplicate can be owned and closed by the stream without closing the caller's folder
    // descriptor.
    DIR* dir = StreamOf(host::OnDescriptor("dup", folder, [&] { return dup(folder); }));
    if (dir == nullptr)
        return StatusFromErrno(errno);
    // The copy shares the folder's position: start from the first entry.
    rewinddir(dir);
    return ReadNames(dir, nullptr, names);
}

status_t GetVolumeStat(const char* path, struct statvfs* st)
{
    return Result(host::OnPath("statvfs", path, [&] { return statvfs(path, st); }));
}

status_t GetWorkingFolder(std::string* path)
{
    // getcwd fails with ERANGE when the path does not fit. The buffer then doubles, from PATH_MAX
    // to 2*PATH_MAX and so on, until the path fits.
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

status_t RealPath(const char* path, std::string* resolved)
{
    // An injected failure for realpath is recorded and returned before the real call is made.
    if (int error = SystemFaults::ErrorFor("realpath", path)) {
        SystemFailure::Record("realpath", path, error);
        return StatusFromErrno(error);
    }
    // With a null buffer, realpath allocates the result with malloc, so it is freed once copied.
    char* result = realpath(path, nullptr);
    if (result == nullptr) {
        SystemFailure::Record("realpath", path, errno);
        return StatusFromErrno(errno);
    }
    resolved->assign(result);
    free(result);
    return B_OK;
}

pid_t ProcessId()
{
    return getpid();
}

status_t SignalGroup(pid_t group, int signal)
{
    // kill on -group signals the whole group. 0 would become the caller's own group, and a
    // negative group would become a single process id, so both are refused.
    if (group <= 0)
        return B_BAD_VALUE;
    return Result(kill(-group, signal));
}

status_t GetCreationTime(int folder, const char* name, int flags, time_t* created)
{
    struct statx sx;
    if (host::InFolder("statx", folder, name, [&] {
            return statx(folder, name, flags, STATX_BTIME | STATX_MTIME, &sx);
        }) != 0)
        return StatusFromErrno(errno);
    // stx_mask tells which fields the file system filled. Without STATX_BTIME there is no creation
    // time to report.
    if ((sx.stx_mask & STATX_BTIME) == 0)
        return B_UNSUPPORTED;
    *created = time_t(sx.stx_btime.tv_sec);
    return B_OK;
}

status_t RaiseDescriptorLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return StatusFromErrno(errno);
    // The soft limit is raised to the hard limit. When they are already equal, nothing is changed.
    if (limit.rlim_cur == limit.rlim_max)
        return B_OK;
    limit.rlim_cur = limit.rlim_max;
    return Result(setrlimit(RLIMIT_NOFILE, &limit));
}

status_t GetRandomBytes(void* buffer, size_t size)
{
    uint8* bytes = static_cast<uint8*>(buffer);
    while (size > 0) {
        // getrandom can return fewer bytes than asked, so the loop continues from where it
        // stopped. EINTR retries, and a zero return would make no progress, so it becomes
        // B_IO_ERROR.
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

status_t GetRealTime(struct timespec* now)
{
    return Result(clock_gettime(CLOCK_REALTIME, now));
}

void Sleep(bigtime_t microseconds)
{
    // 1500000 microseconds splits into 1 second and 500000*1000 nanoseconds. On EINTR, nanosleep
    // writes the time still left into left, so the retry sleeps only the rest.
    struct timespec left = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

status_t RaiseSignal(int signal)
{
    return raise(signal) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t MatchPaths(const char* pattern, std::vector<std::string>* paths)
{
    if (pattern == nullptr || paths == nullptr)
        return B_BAD_VALUE;
    glob_t matches{};
    int result = glob(pattern, 0, nullptr, &matches);
    std::vector<std::string> found;
    if (result == 0) {
        // The matches are copied before globfree releases them.
        for (size_t i = 0; i < matches.gl_pathc; i++)
            found.emplace_back(matches.gl_pathv[i]);
    }
    globfree(&matches);
    if (result == GLOB_NOSPACE)
        return B_NO_MEMORY;
    // GLOB_NOMATCH is not an error and yields an empty list. On any other failure, paths is left
    // as it was.
    if (result != 0 && result != GLOB_NOMATCH)
        return B_ERROR;
    *paths = std::move(found);
    return B_OK;
}

dev_t MakeDevice(unsigned int major, unsigned int minor)
{
    return makedev(major, minor);
}

} // namespace SystemCalls
