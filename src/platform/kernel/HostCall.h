// How the kernel room makes one host call: the fault table may fail it first, and a
// failure is recorded with the call's name and path before its errno becomes a status.
// Only the kernel room's own files include this.
#pragma once

#include "ErrnoStatus.h"
#include "FileDescriptor.h"
#include "SystemFailure.h"
#include "SystemFaults.h"

#include <cerrno>
#include <string>

namespace host
{

// The path a call on name inside an open folder is about: the folder's path joined with
// name, looked up only when needed (an absolute name, or AT_FDCWD, is taken as it is).
std::string PathIn(int folder, const char* name);

// Runs call() on a path; its own result, or -1 with errno set when the table failed it.
template <typename Call>
auto OnPath(const char* name, const char* path, Call call, const char* otherPath = nullptr)
{
    using Result = decltype(call());
    if (int error = SystemFaults::ErrorFor(name, path)) {
        SystemFailure::Record(name, path, error, otherPath);
        errno = error;
        return Result(-1);
    }
    Result result = call();
    if (result < 0)
        SystemFailure::Record(name, path, errno, otherPath);
    return result;
}

// The same for a call on an open descriptor.
template <typename Call> auto OnDescriptor(const char* name, int fd, Call call)
{
    using Result = decltype(call());
    if (int error = SystemFaults::ErrorFor(name, nullptr, fd)) {
        SystemFailure::RecordAt(name, fd, error);
        errno = error;
        return Result(-1);
    }
    Result result = call();
    if (result < 0)
        SystemFailure::RecordAt(name, fd, errno);
    return result;
}

// The same for a call on a name inside an open folder.
template <typename Call> auto InFolder(const char* name, int folder, const char* entry, Call call)
{
    using Result = decltype(call());
    if (SystemFaults::Any()) {
        const std::string path = PathIn(folder, entry);
        if (int error = SystemFaults::ErrorFor(name, path.c_str())) {
            SystemFailure::Record(name, path.c_str(), error);
            errno = error;
            return Result(-1);
        }
    }
    Result result = call();
    if (result < 0) {
        const int error = errno;
        SystemFailure::Record(
            name, SystemFailure::IsExpected(error) ? entry : PathIn(folder, entry).c_str(), error);
        errno = error;
    }
    return result;
}

// A call's result (0 or -1 with errno) as a status.
inline status_t Result(int result)
{
    return result == 0 ? B_OK : StatusFromErrno(errno);
}

// A new descriptor into out, or the error of the call that failed to make it.
inline status_t Opened(int fd, FileDescriptor* out)
{
    if (fd < 0)
        return StatusFromErrno(errno);
    *out = FileDescriptor(fd);
    return B_OK;
}

} // namespace host
