// BFile: a regular file opened for reading and/or writing, with the attributes of BNode.
// A final symbolic link is followed. Not thread-safe; one thread at a time per object.
#pragma once

#include "HostTypes.h"
#include "Node.h"

class BDirectory;

// Open modes, combined with '|'.
enum : uint32 {
    B_READ_ONLY = O_RDONLY,
    B_WRITE_ONLY = O_WRONLY,
    B_READ_WRITE = O_RDWR,
    B_CREATE_FILE = O_CREAT,
    B_ERASE_FILE = O_TRUNC,
    B_FAIL_IF_EXISTS = O_EXCL,
    B_OPEN_AT_END = O_APPEND,
};

// The members taking a BDirectory are defined with BDirectory (Directory.cpp), which
// sits above files.
class BFile : public BNode
{
public:
    BFile() = default;
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    BFile(const BDirectory* dir, const char* path, uint32 openMode);
    BFile(BFile&&) noexcept = default;
    BFile& operator=(BFile&&) noexcept = default;

    // Files are created with mode 0666 less the umask.
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

    bool IsReadable() const;
    bool IsWritable() const;

    // Counts of bytes moved, or an error. Read and Write move the position.
    ssize_t Read(void* buffer, size_t size);
    ssize_t Write(const void* buffer, size_t size);
    ssize_t ReadAt(off_t position, void* buffer, size_t size) const;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    // seekMode is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or an error.
    off_t Seek(off_t position, uint32 seekMode);
    off_t Position() const;
    status_t GetSize(off_t* size) const;
    status_t SetSize(off_t size);
    status_t Sync();

    // The open descriptor (owned by the file; valid until Unset), -1 when closed.
    int FD() const { return Descriptor(); }

private:
    uint32 fMode = 0;
};
