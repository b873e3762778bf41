// ZipDirectory: the central directory of a zip archive read on its own, without unpacking
// anything: how many entries it lists, the sizes they declare and the length of their
// names, and whether the local entries they point at overlap. Entries that share or
// overlap one stored entry make a small archive unpack to many times its size, and no
// honest writer makes them: such an archive is damaged. A value; any thread.
#pragma once

#include "SupportDefs.h"

#include <functional>
#include <string>

class ZipDirectory
{
public:
    // Reads size bytes at offset into buffer; answers the count or a negative status.
    using ReadFunction = std::function<ssize_t(uint64 offset, void* buffer, size_t size)>;

    // Reads the directory of the size bytes of archive behind read. B_OK when it was read,
    // and also when it could not be made sense of (Known() is then false, and the archive
    // reader judges the archive); B_BAD_DATA, with ErrorText, when stored entries overlap.
    status_t Read(const ReadFunction& read, uint64 size);

    bool Known() const { return fKnown; }
    // The entries listed, the uncompressed bytes they declare in total and the bytes of
    // their names in total (0 when not Known()).
    uint64 EntryCount() const { return fEntries; }
    uint64 DeclaredBytes() const { return fDeclared; }
    uint64 NameBytes() const { return fNameBytes; }
    // What the entries take on a disk of kBlockSize blocks: every file rounded up to whole
    // blocks, a block for every folder.
    uint64 AllocatedBytes() const { return fAllocated; }
    static constexpr uint64 kBlockSize = 4096;
    // Whether two entries name the same path (a folder's name with or without its slash,
    // backslashes as slashes); false when not Known().
    bool HasRepeatedNames() const { return fRepeatedNames; }
    const std::string& ErrorText() const { return fError; }

private:
    bool fKnown = false;
    bool fRepeatedNames = false;
    uint64 fEntries = 0;
    uint64 fDeclared = 0;
    uint64 fNameBytes = 0;
    uint64 fAllocated = 0;
    std::string fError;
};
