/*
 * Implements BFile on top of BNode's descriptor. SetTo validates the open mode, opens by
 * normalized path and refuses folders, then hands the descriptor and the file's resolved path to
 * BNode. Read and Write use the descriptor's position, while ReadAt and WriteAt take an explicit
 * one. All four return a count when any bytes moved and an error only when none did.
 */
#include "File.h"

#include "Entry.h"
#include "Path.h"
#include "SystemCalls.h"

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
    // fMode is cleared first and set only once the open has succeeded.
    fMode = 0;
    if (path == nullptr || path[0] == '\0')
        return SetInitStatus(B_BAD_VALUE);
    const uint32 allowed = O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND;
    // Only the open flags behind the enum are accepted. An access mode with both bits set is no
    // valid mode and is refused.
    if ((openMode & ~allowed) != 0 || (openMode & O_ACCMODE) == O_ACCMODE)
        return SetInitStatus(B_BAD_VALUE);
    std::string normal = BPath::Normalize(path);
    FileDescriptor file;
    // O_CLOEXEC keeps the descriptor from being inherited across exec.
    status_t status = SystemCalls::Open(normal.c_str(), int(openMode) | O_CLOEXEC, &file, 0666);
    if (status != B_OK)
        return SetInitStatus(status);
    struct stat st;
    status = SystemCalls::GetFileStat(file.Get(), &st);
    // Checked on the open descriptor, because opening a folder read-only succeeds.
    if (status == B_OK && S_ISDIR(st.st_mode))
        status = B_IS_A_DIRECTORY;
    if (status != B_OK)
        return SetInitStatus(status);
    // Attributes and the fallback store speak of the file itself, not of a link to it.
    std::string resolved;
    // If RealPath fails, the normalized path is kept.
    if (SystemCalls::RealPath(normal.c_str(), &resolved) == B_OK)
        normal = resolved;
    fMode = openMode;
    return AdoptDescriptor(std::move(file), normal);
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
    // Read-write counts as both readable and writable.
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
    status_t status = SystemCalls::ReadFull(FD(), buffer, size, &done);
    // A partial transfer wins over the error: if 40 of 100 bytes move before a failure, 40 is
    // returned.
    return status != B_OK && done == 0 ? status : ssize_t(done);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    size_t done = 0;
    status_t status = SystemCalls::WriteFull(FD(), buffer, size, &done);
    return status != B_OK && done == 0 ? status : ssize_t(done);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    size_t done = 0;
    status_t status = SystemCalls::ReadFullAt(FD(), buffer, size, position, &done);
    return status != B_OK && done == 0 ? status : ssize_t(done);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    size_t done = 0;
    status_t status = SystemCalls::WriteFullAt(FD(), buffer, size, position, &done);
    return status != B_OK && done == 0 ? status : ssize_t(done);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
        return B_BAD_VALUE;
    off_t result = 0;
    status_t status = SystemCalls::Seek(FD(), position, int(seekMode), &result);
    // An error status is returned in place of the offset.
    return status != B_OK ? off_t(status) : result;
}

off_t BFile::Position() const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    off_t result = 0;
    // A zero move from the current position reads the position without changing it.
    status_t status = SystemCalls::Seek(FD(), 0, SEEK_CUR, &result);
    return status != B_OK ? off_t(status) : result;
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
    return SystemCalls::Truncate(FD(), size);
}

status_t BFile::Sync()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    return SystemCalls::Sync(FD());
}
