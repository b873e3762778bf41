// An owned file descriptor: closed when its owner goes, moved but never copied. Not
// shared between threads without outside locking.
#pragma once

#include "SupportDefs.h"

class FileDescriptor
{
public:
    FileDescriptor() = default;
    // Takes ownership of fd; a negative fd makes an empty owner.
    explicit FileDescriptor(int fd) : fFd(fd < 0 ? -1 : fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, or -1 when empty; it stays owned.
    int Get() const { return fFd; }
    bool IsValid() const { return fFd >= 0; }
    // Gives the descriptor up without closing it; the caller owns it from then on.
    int Release();
    // Closes now. B_OK, B_NO_INIT when empty, or the error of the close itself (the
    // descriptor is gone either way, so the owner is empty afterwards).
    status_t Close();

private:
    int fFd = -1;
};
