// MountTableFile: the kernel's mount table file ("/proc/self/mountinfo") held open, read
// from its start on demand, and waited on: the kernel flags the open file (a priority
// event) whenever a file system is mounted or unmounted. A wake-up channel lets another
// thread end a wait. Open and the destructor belong to the owner's thread; Wait to one
// waiting thread; ReadAll to one thread at a time; Wake to any thread.
#pragma once

#include "FileDescriptor.h"
#include "SupportDefs.h"

#include <string>

class MountTableFile
{
public:
    // The running system's table of the calling process's mounts.
    static constexpr const char* kSystemTable = "/proc/self/mountinfo";

    MountTableFile() = default;
    MountTableFile(const MountTableFile&) = delete;
    MountTableFile& operator=(const MountTableFile&) = delete;

    // Opens the table read-only and the wake-up channel. B_OK when the table opened (a
    // plain file opens too; it is then only re-read on demand); the wake-up channel may
    // still have failed, which CanWait tells.
    status_t Open(const char* path);
    bool IsOpen() const { return fTable.IsValid(); }
    bool CanWait() const { return fTable.IsValid() && fWakeRead.IsValid(); }

    // The whole table from its start, cut at maxSize bytes; empty when it cannot be read.
    std::string ReadAll(size_t maxSize);

    // The whole table of path read once, without a wake-up channel; empty when it cannot
    // be read.
    static std::string ReadOnce(const char* path, size_t maxSize);

    enum WaitResult { kChanged, kWoken, kGone };
    // Blocks until the table changes (kChanged), Wake is called (kWoken) or the table can
    // no longer be waited on (kGone). Interrupted waits are resumed.
    WaitResult Wait();
    // Ends the current or next Wait with kWoken.
    void Wake();

private:
    FileDescriptor fTable;
    FileDescriptor fWakeRead;
    FileDescriptor fWakeWrite;
};
