// Reading and writing file contents, positions, syncing, in-kernel copies and locks.
#include "SystemCalls.h"

#include "HostCall.h"

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using host::Result;

namespace
{

// Repeats a read or write interrupted by a signal; the bytes moved go to done.
template <typename Call> status_t Retried(Call call, size_t* done)
{
    // A negative result with EINTR means the call was interrupted before moving data, so it is
    // repeated as it stands. Any other negative result becomes a status, and done is left
    // unchanged.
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
        // Each step gets the count already read as its offset, so it continues where the last one
        // stopped.
        status_t status = step(*done, &got);
        if (status != B_OK)
            return status;
        // Zero bytes means end of file. The loop returns B_OK with done below size, so callers
        // must compare done with size to detect a short read.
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
        // A write that takes nothing would otherwise repeat forever, so it is turned into
        // B_IO_ERROR.
        if (status == B_OK && wrote == 0)
            status = B_IO_ERROR;
        if (status != B_OK)
            break;
        total += wrote;
    }
    // done is filled on failure too, so a caller learns how much landed before the error, such as
    // 4096 of 10000 bytes.
    if (done != nullptr)
        *done = total;
    return status;
}

} // namespace

namespace SystemCalls
{

status_t Read(int fd, void* buffer, size_t size, size_t* done)
{
    return Retried(
        [&] { return host::OnDescriptor("read", fd, [&] { return read(fd, buffer, size); }); },
        done);
}

status_t ReadFull(int fd, void* buffer, size_t size, size_t* done)
{
    char* bytes = static_cast<char*>(buffer);
    // After 3 of 8 bytes, the next step asks Read for the remaining 5 bytes at bytes + 3.
    return ReadUntilFull(
        [&](size_t at, size_t* got) { return Read(fd, bytes + at, size - at, got); }, size, done);
}

status_t Write(int fd, const void* buffer, size_t size, size_t* done)
{
    return Retried(
        [&] { return host::OnDescriptor("write", fd, [&] { return write(fd, buffer, size); }); },
        done);
}

status_t WriteFull(int fd, const void* buffer, size_t size, size_t* done)
{
    const char* bytes = static_cast<const char*>(buffer);
    return WriteUntilAll(
        [&](size_t at, size_t* wrote) { return Write(fd, bytes + at, size - at, wrote); }, size,
        done);
}

status_t ReadAt(int fd, void* buffer, size_t size, off_t offset, size_t* done)
{
    return Retried(
        [&] {
            return host::OnDescriptor("pread", fd, [&] { return pread(fd, buffer, size, offset); });
        },
        done);
}

status_t ReadFullAt(int fd, void* buffer, size_t size, off_t offset, size_t* done)
{
    char* bytes = static_cast<char*>(buffer);
    return ReadUntilFull(
        [&](size_t at, size_t* got) {
            // pread leaves the descriptor's position alone, so the file offset must advance with
            // the buffer: after 100 bytes at offset 4000, the next read starts at 4100.
            return ReadAt(fd, bytes + at, size - at, offset + off_t(at), got);
        },
        size, done);
}

status_t WriteAt(int fd, const void* buffer, size_t size, off_t offset, size_t* done)
{
    return Retried(
        [&] {
            return host::OnDescriptor("pwrite", fd,
                                      [&] { return pwrite(fd, buffer, size, offset); });
        },
        done);
}

status_t WriteFullAt(int fd, const void* buffer, size_t size, off_t offset, size_t* done)
{
    const char* bytes = static_cast<const char*>(buffer);
    return WriteUntilAll(
        [&](size_t at, size_t* wrote) {
            return WriteAt(fd, bytes + at, size - at, offset + off_t(at), wrote);
        },
        size, done);
}

status_t Seek(int fd, off_t offset, int whence, off_t* position)
{
    off_t result = host::OnDescriptor("lseek", fd, [&] { return lseek(fd, offset, whence); });
    if (result < 0)
        return StatusFromErrno(errno);
    // position is optional. With null, the seek still happens and only the new position is
    // dropped.
    if (position != nullptr)
        *position = result;
    return B_OK;
}

status_t Truncate(int fd, off_t size)
{
    return Result(host::OnDescriptor("ftruncate", fd, [&] { return ftruncate(fd, size); }));
}

status_t Sync(int fd)
{
    return Result(host::OnDescriptor("fsync", fd, [&] { return fsync(fd); }));
}

status_t SyncData(int fd)
{
    return Result(host::OnDescriptor("fdatasync", fd, [&] { return fdatasync(fd); }));
}

status_t CopyRange(int from, int to, size_t size, size_t* done)
{
    // Null offsets make copy_file_range use and advance both descriptors' own positions.
    ssize_t copied = host::OnDescriptor("copy_file_range", to, [&] {
        return copy_file_range(from, nullptr, to, nullptr, size, 0);
    });
    if (copied >= 0) {
        *done = size_t(copied);
        return B_OK;
    }
    // These errors mean the kernel cannot copy this pair of descriptors in place (another volume,
    // an unsuitable file kind, no such call). Mapping them to B_UNSUPPORTED keeps them apart from
    // real I/O failures. done is set only on success.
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

status_t Lock(int fd, int operation)
{
    return Result(host::OnDescriptor("flock", fd, [&] { return flock(fd, operation); }));
}

pid_t LockHolder(const struct stat& st)
{
    // The "e" mode flag opens the file close-on-exec. An unreadable /proc/locks gives 0, the same
    // answer as no holder.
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
        // The leading ordinal up to the colon is skipped. The device comes as two hex numbers,
        // major and minor, followed by the inode in decimal. Lines that do not yield all seven
        // fields are skipped.
        if (sscanf(line, "%*[^:]: %31s %31s %31s %ld %x:%x:%llu", kind, mode, access, &pid, &high,
                   &low, &inode) != 7)
            continue;
        // Both device parts must match as well as the inode, because inode numbers repeat across
        // volumes. The first matching line's pid ends the scan.
        if (inode == st.st_ino && high == major(st.st_dev) && low == minor(st.st_dev))
            found = pid_t(pid);
    }
    fclose(locks);
    return found;
}

} // namespace SystemCalls
