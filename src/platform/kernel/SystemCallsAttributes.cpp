// Extended attributes of open files and of entries.
#include "SystemCalls.h"

#include "HostCall.h"

#include <cerrno>

namespace
{

// Attribute calls: the answers the file system gives about attributes themselves.
status_t AttributeError(int error)
{
    // E2BIG and EPERM get statuses of their own for attribute calls; every other errno goes
    // through the shared StatusFromErrno mapping. The caller must pass errno before any other call
    // can overwrite it.
    switch (error) {
    case E2BIG:
        return B_UNSUPPORTED; // a value too large is one this file system cannot keep
    case EPERM:
        return B_NOT_ALLOWED;
    default:
        return StatusFromErrno(error);
    }
}

status_t AttributeResult(int result)
{
    // Only exactly 0 counts as success. The set and remove calls return -1 with errno set, and
    // errno is read here straight after the host call returns.
    return result == 0 ? B_OK : AttributeError(errno);
}

// Reads an attribute value or name list whose length is asked first, asking again while
// it grows between the two calls (ERANGE).
template <typename Call> status_t ReadGrowing(Call call, std::vector<char>* out)
{
    // Each round first asks for the current size by passing a null, zero-length buffer, then reads
    // into a buffer of that size. If the value grew past the buffer in between, the read fails
    // with ERANGE and the loop asks again. Any other failure ends the loop.
    for (;;) {
        ssize_t size = call(nullptr, 0);
        if (size < 0)
            return AttributeError(errno);
        // One spare byte: a reported size of 10 gives an 11-byte buffer, so a value that grew by
        // one byte still fits without a retry.
        std::vector<char> buffer(size_t(size) + 1);
        ssize_t got = call(buffer.data(), buffer.size());
        if (got >= 0) {
            // The buffer shrinks to the byte count actually returned, which can be below the asked
            // size if the value shrank. Dropping the spare byte means out never carries an extra
            // terminator.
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
    // The char bytes are copied into the uint8 vector unchanged. value is left untouched when the
    // read fails.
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
    // The host list is names each ended by a NUL, so "a\0bc\0" splits into "a" and "bc". An empty
    // run between two NULs adds no name. A last name with no NUL still counts, because end stops
    // at list.size().
    for (size_t at = 0; at < list.size();) {
        size_t end = at;
        while (end < list.size() && list[end] != '\0')
            end++;
        if (end > at)
            result.emplace_back(list.data() + at, end - at);
        // Steps past the NUL. at can then pass list.size(), which also ends the loop.
        at = end + 1;
    }
    *names = std::move(result);
    return B_OK;
}

} // namespace

namespace SystemCalls
{

status_t GetAttribute(int fd, const char* name, std::vector<uint8>* value)
{
    return ReadAttribute(
        [fd, name](char* buffer, size_t size) {
            // ReadGrowing calls this lambda at least twice, once for the size and once for the
            // bytes, so fd and name are captured by value.
            return host::OnDescriptor("fgetxattr", fd,
                                      [&] { return fgetxattr(fd, name, buffer, size); });
        },
        value);
}

status_t GetLinkAttribute(const char* path, const char* name, std::vector<uint8>* value)
{
    return ReadAttribute(
        [path, name](char* buffer, size_t size) {
            // The l- variants act on a symbolic link itself rather than on the file it points to.
            return host::OnPath("lgetxattr", path,
                                [&] { return lgetxattr(path, name, buffer, size); });
        },
        value);
}

status_t SetAttribute(int fd, const char* name, const void* value, size_t size, int flags)
{
    // flags goes to fsetxattr unchanged, so XATTR_CREATE or XATTR_REPLACE can require the
    // attribute to be absent or present.
    return AttributeResult(host::OnDescriptor(
        "fsetxattr", fd, [&] { return fsetxattr(fd, name, value, size, flags); }));
}

status_t SetLinkAttribute(const char* path, const char* name, const void* value, size_t size,
                          int flags)
{
    return AttributeResult(
        host::OnPath("lsetxattr", path, [&] { return lsetxattr(path, name, value, size, flags); }));
}

status_t RemoveAttribute(int fd, const char* name)
{
    return AttributeResult(
        host::OnDescriptor("fremovexattr", fd, [&] { return fremovexattr(fd, name); }));
}

status_t RemoveLinkAttribute(const char* path, const char* name)
{
    return AttributeResult(
        host::OnPath("lremovexattr", path, [&] { return lremovexattr(path, name); }));
}

status_t ListAttributes(int fd, std::vector<std::string>* names)
{
    return ListAttributeNames(
        [fd](char* buffer, size_t size) {
            return host::OnDescriptor("flistxattr", fd,
                                      [&] { return flistxattr(fd, buffer, size); });
        },
        names);
}

status_t ListLinkAttributes(const char* path, std::vector<std::string>* names)
{
    return ListAttributeNames(
        [path](char* buffer, size_t size) {
            return host::OnPath("llistxattr", path, [&] { return llistxattr(path, buffer, size); });
        },
        names);
}

} // namespace SystemCalls
