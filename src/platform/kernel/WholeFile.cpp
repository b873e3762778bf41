/*
 * Reads and writes whole files through SystemCalls. Read and ReadStart open the file and loop over
 * reads up to a byte bound. Write and OpenForWriting create or truncate with kCreate.
 * WriteAtomically fills a temporary file beside the target, syncs it and renames it into place.
 * WriteAndClose is the shared tail that writes, syncs when asked and closes, keeping the first
 * error.
 */
#include "WholeFile.h"

#include "SystemCalls.h"

#include <algorithm>

namespace
{

constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;

// Writes all of contents to fd, then syncs it when asked, then closes it; the first
// failure wins.
status_t WriteAndClose(FileDescriptor* fd, const std::string& contents, bool sync)
{
    status_t status = SystemCalls::WriteFull(fd->Get(), contents.data(), contents.size());
    if (status == B_OK && sync)
        status = SystemCalls::Sync(fd->Get());
    // The descriptor is released so that its close happens here and the close status can be
    // reported.
    const int raw = fd->Release();
    status_t closed = SystemCalls::Close(raw);
    return status != B_OK ? status : closed;
}

} // namespace

status_t WholeFile::Read(const std::string& path, std::string* contents, size_t most)
{
    std::string all;
    // Reading one byte past most tells a file of exactly most bytes from a longer one: with most
    // 10, an 11-byte result means too long. SIZE_MAX is kept as it is so the bound does not wrap
    // to 0.
    const size_t bound = most == SIZE_MAX ? most : most + 1;
    status_t status = ReadStart(path, bound, &all);
    if (status != B_OK)
        return status;
    if (all.size() > most)
        return B_BAD_DATA;
    *contents = std::move(all);
    return B_OK;
}

status_t WholeFile::ReadStart(const std::string& path, size_t most, std::string* contents)
{
    FileDescriptor fd;
    status_t status = SystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC, &fd);
    if (status != B_OK)
        return status;
    std::string all;
    char buffer[65536];
    while (all.size() < most) {
        size_t got = 0;
        status =
            SystemCalls::Read(fd.Get(), buffer, std::min(sizeof(buffer), most - all.size()), &got);
        if (status != B_OK)
            return status;
        if (got == 0)
            break;
        all.append(buffer, got);
    }
    *contents = std::move(all);
    return B_OK;
}

status_t WholeFile::Write(const std::string& path, const std::string& contents, mode_t mode)
{
    FileDescriptor fd;
    status_t status = SystemCalls::Open(path.c_str(), kCreate, &fd, mode);
    if (status != B_OK)
        return status;
    return WriteAndClose(&fd, contents, false);
}

status_t WholeFile::WriteAtomically(const std::string& path, const std::string& contents,
                                    mode_t mode)
{
    // The template sits beside path, so the final rename stays within one folder.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd;
    status_t status = SystemCalls::MakeTemporaryFile(&temporary, O_CLOEXEC, &fd);
    if (status != B_OK)
        return status;
    status = SystemCalls::ChangeMode(fd.Get(), mode);
    if (status == B_OK)
        status = WriteAndClose(&fd, contents, true);
    if (status == B_OK)
        status = SystemCalls::Rename(temporary.c_str(), path.c_str());
    // Any failure once the temporary file exists, the rename included, removes that file, so no
    // stray sibling is left.
    if (status != B_OK)
        SystemCalls::Unlink(temporary.c_str());
    return status;
}

FILE* WholeFile::OpenForWriting(const std::string& path)
{
    FileDescriptor fd;
    if (SystemCalls::Open(path.c_str(), kCreate, &fd, 0666) != B_OK)
        return nullptr;
    FILE* stream = fdopen(fd.Get(), "w");
    // On success the stream owns the descriptor and fclose closes it. On failure fd still owns it.
    if (stream != nullptr)
        fd.Release();
    return stream;
}
