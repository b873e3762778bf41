/*
 * Holds one owned descriptor, with -1 meaning empty. A move hands the descriptor over and leaves
 * the source empty, and Close goes through Release, so the owner is empty before close runs.
 */
#include "FileDescriptor.h"

#include "ErrnoStatus.h"

#include <cerrno>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    Close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fFd(other.fFd)
{
    other.fFd = -1;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed first, so taking the new one leaks nothing.
        Close();
        fFd = other.fFd;
        other.fFd = -1;
    }
    return *this;
}

int FileDescriptor::Release()
{
    int fd = fFd;
    fFd = -1;
    return fd;
}

status_t FileDescriptor::Close()
{
    if (fFd < 0)
        return B_NO_INIT;
    // Closing sits under the seam, which owns its descriptors through this class.
    return close(Release()) == 0 ? B_OK : StatusFromErrno(errno);
}
