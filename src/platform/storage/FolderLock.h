// An exclusive lock on a folder, held by this process for as long as the object lives
// and released by the kernel if the process dies (flock on the folder itself, so that
// nothing is written into it). Used to let one installation at a time work in a
// destination. A value owning its descriptor; any thread.
#pragma once

#include "FileDescriptor.h"
#include "HostTypes.h"
#include "SupportDefs.h"

#include <string>

class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the folder at path. Without wait, B_BUSY when another holder
    // has it (its process id in *holder when the system tells, else 0); with wait,
    // blocks until it is free (a stop checkpoint every moment on a worker).
    status_t Lock(const std::string& path, bool wait, pid_t* holder = nullptr);
    void Unlock();
    bool IsLocked() const { return fFolder.IsValid(); }

    // The process holding a lock on the folder at path, from the kernel's lock table;
    // 0 when none is listed.
    static pid_t Holder(const std::string& path);

private:
    FileDescriptor fFolder;
};
