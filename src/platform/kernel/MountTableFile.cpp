/*
 * Holds a mount table file open together with a pipe whose read end Wait polls beside the table,
 * so that Wake, called from another thread, can end a blocked poll. Open must come first. ReadAll
 * seeks back to the start on each call. ReadOnce does the same read on a temporary object that
 * never makes the pipe.
 */
#include "MountTableFile.h"

#include "SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

status_t MountTableFile::Open(const char* path)
{
    // Closing all three descriptors first means a failed or repeated Open leaves nothing behind
    // from an earlier Open.
    fTable.Close();
    fWakeRead.Close();
    fWakeWrite.Close();
    if (path == nullptr)
        return B_BAD_VALUE;
    status_t status = SystemCalls::Open(path, O_RDONLY | O_CLOEXEC, &fTable);
    if (status != B_OK)
        return status;
    int ends[2];
    // If pipe2 fails, Open still returns B_OK, but the wake ends stay invalid and CanWait turns
    // false.
    if (pipe2(ends, O_CLOEXEC) == 0) {
        fWakeRead = FileDescriptor(ends[0]);
        fWakeWrite = FileDescriptor(ends[1]);
    }
    return B_OK;
}

std::string MountTableFile::ReadAll(size_t maxSize)
{
    std::string text;
    if (!fTable.IsValid() || SystemCalls::Seek(fTable.Get(), 0, SEEK_SET) != B_OK)
        return text;
    char buffer[8192];
    for (;;) {
        size_t got = 0;
        if (SystemCalls::Read(fTable.Get(), buffer, sizeof(buffer), &got) != B_OK || got == 0)
            break;
        // A chunk that would pass maxSize ends the loop without being appended, so the text holds
        // only whole chunks.
        if (text.size() + got > maxSize)
            break;
        text.append(buffer, got);
    }
    return text;
}

std::string MountTableFile::ReadOnce(const char* path, size_t maxSize)
{
    MountTableFile file;
    if (path == nullptr || SystemCalls::Open(path, O_RDONLY | O_CLOEXEC, &file.fTable) != B_OK)
        return std::string();
    return file.ReadAll(maxSize);
}

MountTableFile::WaitResult MountTableFile::Wait()
{
    if (!CanWait())
        return kGone;
    for (;;) {
        pollfd fds[2] = {{fTable.Get(), POLLPRI, 0}, {fWakeRead.Get(), POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return kGone;
        }
        // The wake pipe is checked first, so a Wake wins when both descriptors are ready in the
        // same poll.
        if (fds[1].revents != 0)
            return kWoken;
        if (fds[0].revents & (POLLPRI | POLLERR))
            return kChanged;
        if (fds[0].revents & POLLNVAL)
            return kGone;
    }
}

void MountTableFile::Wake()
{
    if (!fWakeWrite.IsValid())
        return;
    char byte = 0;
    SystemCalls::WriteFull(fWakeWrite.Get(), &byte, 1);
}
