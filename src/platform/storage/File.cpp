#include "File.h"

#include "Entry.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

BFile::BFile(const char* path, uint32 openMode)
{
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
    SetTo(entry, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    Unset();
    fMode = 0;
    if (path == nullptr || path[0] == '\0')
        return SetInitStatus(B_BAD_VALUE);
    const uint32 allowed = O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND;
    if ((openMode & ~allowed) != 0 || (openMode & O_ACCMODE) == O_ACCMODE)
        return SetInitStatus(B_BAD_VALUE);
    std::string normal = BPath::Normalize(path);
    int fd = open(normal.c_str(), int(openMode) | O_CLOEXEC, 0666);
    if (fd < 0)
        return SetInitStatus(StatusFromErrno(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        return SetInitStatus(StatusFromErrno(error));
    }
    // Attributes and the fallback store speak of the file itself, not of a link to it.
    char* resolved = realpath(normal.c_str(), nullptr);
    if (resolved != nullptr) {
        normal = resolved;
        free(resolved);
    }
    fMode = openMode;
    return AdoptDescriptor(fd, normal);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    Unset();
    if (ref == nullptr)
        return SetInitStatus(B_BAD_VALUE);
    std::string path = ref->Path();
    if (path.empty())
        return SetInitStatus(B_ENTRY_NOT_FOUND);
    return SetTo(path.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    Unset();
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return SetInitStatus(B_BAD_VALUE);
    return SetTo(entry->PathText().c_str(), openMode);
}

bool BFile::IsReadable() const
{
    return InitCheck() == B_OK && (fMode & O_ACCMODE) != O_WRONLY;
}

bool BFile::IsWritable() const
{
    return InitCheck() == B_OK && (fMode & O_ACCMODE) != O_RDONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(FD(), static_cast<char*>(buffer) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(FD(), static_cast<const char*>(buffer) + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        done += size_t(wrote);
    }
    return ssize_t(done);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    size_t done = 0;
    while (done < size) {
        ssize_t got =
            pread(FD(), static_cast<char*>(buffer) + done, size - done, position + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = pwrite(FD(), static_cast<const char*>(buffer) + done, size - done,
                               position + off_t(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
        done += size_t(wrote);
    }
    return ssize_t(done);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
        return B_BAD_VALUE;
    off_t result = lseek(FD(), position, int(seekMode));
    return result < 0 ? off_t(StatusFromErrno(errno)) : result;
}

off_t BFile::Position() const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    off_t result = lseek(FD(), 0, SEEK_CUR);
    return result < 0 ? off_t(StatusFromErrno(errno)) : result;
}

status_t BFile::GetSize(off_t* size) const
{
    return BNode::GetSize(size);
}

status_t BFile::SetSize(off_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (size < 0)
        return B_BAD_VALUE;
    return ftruncate(FD(), size) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t BFile::Sync()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    return fsync(FD()) == 0 ? B_OK : StatusFromErrno(errno);
}
