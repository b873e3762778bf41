/*
 * Keeps, for each thread, the latest failed host call: its name, the path or two paths it touched,
 * and the status mapped from errno. Describe turns that record into a message such as "could not
 * write 'x': …" when asked about the same status. Record overwrites the single record. RecordAt
 * first resolves a descriptor to a path through /proc/self/fd, unless the error is one of the
 * commonly expected ones. Describe falls back to a given path or the bare status text when the
 * record does not match, and Forget clears the record so later messages speak only of later
 * failures.
 */
#include "SystemFailure.h"

#include "ErrnoStatus.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace
{

struct Failure {
    std::string call;
    std::string path;
    std::string otherPath;
    status_t status = B_OK;
};

// Each thread writes and reads only its own record, so no lock is needed.
thread_local Failure tLast;

struct Verb {
    const char* call;
    const char* words;
};

// What the user is told could not be done, by the host call that failed.
constexpr Verb kVerbs[] = {
    {"open", "open"},        {"openat", "open"},      {"mkostemp", "create"},
    {"read", "read"},        {"pread", "read"},       {"readlink", "read"},
    {"readlinkat", "read"},  {"readdir", "read"},     {"write", "write"},
    {"pwrite", "write"},     {"fsync", "write"},      {"fdatasync", "write"},
    {"ftruncate", "write"},  {"close", "write"},      {"copy_file_range", "write"},
    {"rename", "rename"},    {"renameat", "rename"},  {"renameat2", "rename"},
    {"mkdir", "create"},     {"mkdirat", "create"},   {"mknodat", "create"},
    {"symlink", "create"},   {"symlinkat", "create"}, {"link", "create"},
    {"unlink", "remove"},    {"unlinkat", "remove"},  {"rmdir", "remove"},
    {"nftw", "remove"},      {"fchmod", "change"},    {"fchmodat", "change"},
    {"fchown", "change"},    {"fchownat", "change"},  {"futimens", "change"},
    {"utimensat", "change"}, {"flock", "lock"},       {"fsetxattr", "tag"},
    {"lsetxattr", "tag"},    {"fgetxattr", "read"},   {"lgetxattr", "read"},
};

const char* WordsFor(const std::string& call)
{
    for (const Verb& verb : kVerbs) {
        if (call == verb.call)
            return verb.words;
    }
    // Calls missing from the table read as "could not use".
    return "use";
}

} // namespace

void SystemFailure::Record(const char* call, const char* path, int error, const char* otherPath)
{
    tLast.call = call;
    tLast.path = path != nullptr ? path : "";
    tLast.otherPath = otherPath != nullptr ? otherPath : "";
    tLast.status = StatusFromErrno(error);
}

void SystemFailure::RecordAt(const char* call, int fd, int error)
{
    const int saved = errno;
    // Expected errors skip the descriptor lookup and leave the path empty, so Describe will not
    // name a file for them. errno is restored around the lookup.
    Record(call, IsExpected(error) ? "" : DescriptorPath(fd).c_str(), error);
    errno = saved;
}

void SystemFailure::Forget()
{
    tLast = Failure();
}

std::string SystemFailure::LastCall()
{
    return tLast.call;
}

std::string SystemFailure::LastPath()
{
    return tLast.path;
}

status_t SystemFailure::LastStatus()
{
    return tLast.status;
}

std::string SystemFailure::Describe(status_t status)
{
    return Describe(status, "");
}

std::string SystemFailure::Describe(status_t status, const std::string& fallbackPath)
{
    // The record is used only when its status is the one being described and a path was kept. An
    // older failure with another status is therefore not named.
    if (tLast.status == status && status != B_OK && !tLast.path.empty()) {
        std::string text =
            std::string("could not ") + WordsFor(tLast.call) + " '" + tLast.path + "'";
        // A second path, as kept for a rename-style call, turns the text into "could not rename
        // 'a' to 'b': …".
        if (!tLast.otherPath.empty())
            text += " to '" + tLast.otherPath + "'";
        return text + ": " + StatusText(status);
    }
    if (!fallbackPath.empty())
        return "could not use '" + fallbackPath + "': " + StatusText(status);
    return StatusText(status);
}

bool SystemFailure::IsExpected(int error)
{
    switch (error) {
    case ENOENT:
    case EEXIST:
    case ENODATA:
    case EAGAIN:
    case EINTR:
    case ERANGE:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case E2BIG:
    case EXDEV:
    case ENOSYS:
    case ELOOP:
    case ENOTDIR:
    case ENOTEMPTY:
        return true;
    default:
        return false;
    }
}

std::string SystemFailure::DescriptorPath(int fd)
{
    if (fd < 0)
        return "";
    const int saved = errno;
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not add a terminator, so one byte is held back and the returned length is used
    // as is. A length of 0 or less gives an empty path.
    ssize_t length = readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    errno = saved;
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}
