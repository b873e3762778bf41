// ZipReader: reads the entries of a zip archive in-process, from a whole file or from a
// byte range of one (an archive stored inside another file), without copying the archive
// anywhere. The archive's central directory is read, so entry kinds, modes and links are
// those the archiving tool recorded. Only the archive is parsed here: what is done with
// an entry, and whether its name is acceptable, is the caller's business (ZipUnpacker).
//
// Names are taken as stored: a backslash is a separator only in entries made on DOS or
// Windows hosts (the entry's "made by" system), and part of the name in entries made on
// Unix, where it is a legal character.
//
// Damaged archives are reported as B_BAD_DATA with a sentence in ErrorText; nothing is
// trusted that the archive says, and reading never allocates by a size the archive
// declares.
//
// Ownership and threads: the object owns its descriptor and its parser; one thread at a
// time per object. The reading function given to SetTo must outlive the reader's use.
#pragma once

#include "FileDescriptor.h"
#include "SupportDefs.h"
#include "ZipDirectory.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ZipEntryInfo {
    enum Kind : uint8 { kFile, kFolder, kLink, kOther };

    std::string name; // as stored, folders without their trailing '/'
    Kind kind = kOther;
    uint32 mode = 0; // permission bits only
    bool sizeKnown = false;
    int64 size = 0; // the declared uncompressed size of a file
    std::string linkTarget;
    bool encrypted = false;
    bool modifiedKnown = false;
    int64 modifiedSeconds = 0;
    int32 modifiedNanoseconds = 0;
    bool accessedKnown = false;
    int64 accessedSeconds = 0;
    int32 accessedNanoseconds = 0;
};

class ZipReader
{
public:
    // Reads size bytes at offset into buffer; answers the count (fewer only at the end of
    // the data) or a negative status.
    using ReadFunction = std::function<ssize_t(uint64 offset, void* buffer, size_t size)>;

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The whole file at path (links followed), opened read-only.
    status_t SetTo(const char* path);
    // size bytes of archive read through read, from offset 0.
    status_t SetTo(ReadFunction read, uint64 size);

    // The next entry: B_OK, B_ENTRY_NOT_FOUND after the last one, B_BAD_DATA for a damaged
    // archive, B_NO_INIT when not set. Data of the previous entry not read is skipped.
    status_t NextEntry(ZipEntryInfo* entry);
    // The next piece of the current entry's data, pointing into the reader (valid until
    // the next call): B_OK with *size 0 at its end, B_BAD_DATA when damaged (a wrong
    // checksum, a truncated or undecodable stream, an entry that cannot be decrypted).
    status_t ReadData(const void** data, size_t* size);

    // How far reading has come through the archive, in archive bytes, and its size:
    // meant for progress, it only grows while entries are read in order.
    uint64 Position() const { return fProgress; }
    uint64 Size() const { return fSize; }
    // A sentence about the last failure; empty when there was none.
    const std::string& ErrorText() const { return fError; }
    // The archive's directory as it was read when the reader was set (an archive whose
    // entries share stored data is refused then, as damaged).
    const ZipDirectory& Directory() const { return fDirectory; }

private:
    static ssize_t _Read(struct archive* archive, void* self, const void** buffer);
    static int64 _Seek(struct archive* archive, void* self, int64 offset, int whence);
    static int64 _Skip(struct archive* archive, void* self, int64 request);
    status_t _Open();
    // Reads the central directory's raw names of entries holding a backslash, in the
    // order the entries are stored; nothing when the directory cannot be read plainly.
    void _ReadStoredNames();
    // Where the central directory lies, from the end records; false when they do not read
    // plainly or name a place outside the file.
    struct DirectoryPlace {
        uint64 count = 0;
        uint64 size = 0;
        uint64 offset = 0;
    };
    bool _LocateDirectory(DirectoryPlace* place) const;
    bool _ReadFully(uint64 offset, void* buffer, size_t size) const;
    status_t _Fail(const char* what);
    void _Close();

    struct archive* fArchive = nullptr;
    FileDescriptor fFile;
    ReadFunction fReadFunction;
    uint64 fSize = 0;
    uint64 fPosition = 0;
    uint64 fProgress = 0;
    bool fEntered = false;
    std::unique_ptr<uint8[]> fBuffer;
    // Per entry in stored order: its raw name when it holds a backslash that is part of
    // the name (empty otherwise), and the index of the next entry.
    std::vector<std::string> fStoredNames;
    size_t fEntryIndex = 0;
    std::string fError;
    ZipDirectory fDirectory;
};
