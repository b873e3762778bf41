// BResources: typed, numbered, optionally named resources stored after the ELF image of
// an executable, or in a standalone resource file beginning with "RS\0\0", in the BeOS
// x86 resource format (formats.md, "Resources").
//
// Reading: SetTo reads only the resource index and info table; data is read on demand
// from the file. Every count, offset and size of the file is checked, so malformed or
// hostile files are refused with B_BAD_DATA (or B_UNSUPPORTED for big-endian data).
//
// Writing: changes are collected (data is spooled to one unlinked temporary file in
// TMPDIR, never held in memory; beside the file when TMPDIR is missing, read-only or
// full) and written by Sync, which writes a complete new file
// beside the original, syncs it and renames it over the original with the original's
// mode, owner and extended attributes. The file is therefore replaced, not rewritten:
// this works on a running executable, but other hard links keep the old contents and
// the folder must be writable. A failed Sync leaves the original file and the pending
// changes as they were.
//
// Ownership and threads: the object owns its descriptors and spool; it is not
// thread-safe, so one thread at a time may use it. Names returned through `const char**`
// point into the object and stay valid until the next change or SetTo/Unset.
#pragma once

#include "FileDescriptor.h"
#include "SupportDefs.h"

#include <functional>
#include <string>
#include <vector>

// Where a streamed resource's data goes while BResources::Sync writes the new file.
// Offsets count from the resource's first byte. Used only during the producer's call.
class BResourceSink
{
public:
    virtual ~BResourceSink() = default;
    // Appends size bytes; B_BAD_VALUE once the resource section would outgrow what the
    // format's 32-bit offsets address, or the write error.
    virtual status_t Write(const void* data, size_t size) = 0;
    // Overwrites bytes already written: offset + size must not pass Position().
    virtual status_t WriteAt(uint64 offset, const void* data, size_t size) = 0;
    // Bytes written so far.
    virtual uint64 Position() const = 0;
    // Reads back bytes already written (offset + size must not pass Position()), as they
    // stand after any WriteAt. B_UNSUPPORTED where the sink cannot.
    virtual status_t ReadAt(uint64 offset, void* data, size_t size)
    {
        (void)offset;
        (void)data;
        (void)size;
        return B_UNSUPPORTED;
    }
};

// Writes a streamed resource's whole data into the sink, in order; B_OK, or an error
// that fails the Sync. Called on the thread that calls Sync, once per Sync attempt.
using BResourceProducer = std::function<status_t(BResourceSink&)>;

class BResources
{
public:
    BResources();
    // Opens path as SetTo(path, clobber) does; check InitCheck.
    explicit BResources(const char* path, bool clobber = false);
    // Syncs pending changes (a failure is reported on standard error) and closes.
    ~BResources();

    BResources(const BResources&) = delete;
    BResources& operator=(const BResources&) = delete;

    // Attaches to the executable or resource file at path (symbolic links followed),
    // first syncing and releasing any file attached before. An ELF file without
    // resources and an empty file (which becomes a standalone resource file) are fine.
    // clobber = false keeps the existing resources; clobber = true starts from none
    // (the file is rewritten on Sync; a file of unknown format then becomes a standalone
    // resource file). Returns B_OK, B_ENTRY_NOT_FOUND/B_PERMISSION_DENIED... when the
    // file cannot be opened, B_BAD_VALUE for a null path or a non-regular file,
    // B_BAD_DATA for an unknown or malformed format (without clobber), B_UNSUPPORTED for
    // big-endian files.
    status_t SetTo(const char* path, bool clobber = false);
    // Syncs pending changes (ignoring failure) and detaches.
    void Unset();
    // Drops pending changes and detaches, writing nothing.
    void DiscardChanges();
    // The status of the last SetTo (B_NO_INIT before any).
    status_t InitCheck() const { return fInitStatus; }

    // Number of resources.
    int32 CountResources() const;
    // After a failed SetTo: whether the file ends before its own resource section says
    // it does (an interrupted copy or download), with the file's size and the size the
    // section needs (at least).
    bool IsIncomplete(uint64* have, uint64* expected) const;

    bool HasResource(type_code type, int32 id) const;
    bool HasResource(type_code type, const char* name) const;

    // Facts of the first resource of that type and id (or type and name). Any out
    // pointer may be null. name is "" for an unnamed resource. False when absent.
    bool GetResourceInfo(type_code type, int32 id, const char** name, size_t* size) const;
    bool GetResourceInfo(type_code type, const char* name, int32* id, size_t* size) const;
    // Enumeration in file order, byIndex from 0; false past the end.
    bool GetResourceInfo(int32 byIndex, type_code* type, int32* id, const char** name,
                         size_t* size) const;

    // The whole data of a resource (meant for small resources: use ReadResource for
    // large ones). Returns an empty buffer when absent or unreadable; *size is set to
    // the data size (0 then) and *status, when given, to B_OK, B_ENTRY_NOT_FOUND or
    // the read error.
    std::vector<uint8> FindResource(type_code type, int32 id, size_t* size = nullptr,
                                    status_t* status = nullptr) const;
    std::vector<uint8> FindResource(type_code type, const char* name, size_t* size = nullptr,
                                    status_t* status = nullptr) const;

    // Reads up to size bytes of a resource from offset into buffer. Returns the number
    // of bytes read (fewer at the end of the data, 0 at or past it), B_ENTRY_NOT_FOUND
    // when absent, B_BAD_VALUE for bad arguments, or an I/O error.
    ssize_t ReadResource(type_code type, int32 id, void* buffer, off_t offset, size_t size) const;

    // Adds a resource; an existing resource of the same type and id is replaced in
    // place (keeping its position). name may be null or "" for an unnamed resource.
    // B_BAD_VALUE for null data with size > 0, a name longer than
    // kMaxResourceNameLength, a size above kMaxResourceSize or more than
    // kMaxResourceCount resources; B_NO_INIT when not attached; spool errors.
    status_t AddResource(type_code type, int32 id, const void* data, size_t size,
                         const char* name = nullptr);
    // Adds a resource whose data the producer writes straight into the new file when Sync
    // runs, so that large data reaches the disk once and is never held or spooled; an
    // existing resource of the same type and id is replaced in place. Its size is known
    // after the Sync (0 before). Reading it before then reads nothing. B_BAD_VALUE as for
    // AddResource; resources up to kMaxSectionSize are allowed.
    status_t AddStreamedResource(type_code type, int32 id, const char* name,
                                 BResourceProducer producer);
    // Writes size bytes at offset into an existing resource, growing it when the range
    // ends past its data (a gap is filled with zeros). B_ENTRY_NOT_FOUND when absent.
    status_t WriteResource(type_code type, int32 id, const void* data, off_t offset, size_t size);
    // Removes the first resource of that type and id; B_ENTRY_NOT_FOUND when absent.
    status_t RemoveResource(type_code type, int32 id);

    // Writes pending changes to the file (see above). B_OK when nothing is pending.
    status_t Sync();
    // Writes pending changes over the file itself, keeping its image where it is: no
    // second copy of the file is made, so it needs room only for the resources. A process
    // killed meanwhile leaves the file damaged, so this is for files that can be made
    // again (a deinstaller an installation journals). A file of unknown format is synced
    // as Sync does. After a failure the object is detached.
    status_t SyncInPlace();

    // Limits of the format and of this implementation.
    static constexpr int32 kMaxResourceCount = 10000;
    static constexpr size_t kMaxResourceSize = 0x7FFFFFFF;
    static constexpr size_t kMaxResourceNameLength = 1024; // bytes, without the NUL
    static constexpr size_t kMaxInfoTableSize = 16 * 1024 * 1024;
    // The whole resource section (headers, data and info table) must stay below this:
    // the format addresses it with 32-bit offsets.
    static constexpr uint64 kMaxSectionSize = 0xFFFFFFFFull;

private:
    enum class Source : uint8 { kFile, kSpool, kProducer };
    enum class Container : uint8 { kNone, kElf, kStandalone };

    struct Item {
        type_code type = 0;
        int32 id = 0;
        std::string name;
        uint64 size = 0;
        Source source = Source::kFile;
        uint64 offset = 0;          // absolute offset in the attached file, or in the spool
        uint64 capacity = 0;        // bytes reserved in the spool
        BResourceProducer producer; // for kProducer
    };

    status_t _Open(const char* path, bool clobber);
    status_t _ReadElf(uint64 fileSize, uint64* elfEnd, uint64* start) const;
    status_t _ReadSection(uint64 fileSize);
    status_t _ReadElfSection(uint64 fileSize);
    int32 _Find(type_code type, int32 id) const;
    int32 _Find(type_code type, const char* name) const;
    ssize_t _ReadItem(const Item& item, void* buffer, uint64 offset, size_t size) const;
    status_t _EnsureSpool();
    std::string _FileFolder() const;
    status_t _SpoolWrite(uint64 offset, const void* data, size_t size);
    status_t _MoveToSpool(Item& item, uint64 capacity);
    // The info table of the resources as they are now, checksum and end included.
    std::vector<uint8> _InfoTable() const;
    // Writes the new file beside the old one under a temporary name, with the old one's
    // attributes, owner and mode, and renames it over the old one.
    status_t _WriteBeside(std::vector<uint64>* offsets, std::vector<uint64>* sizes);
    // Tells the container by its magic (an ELF image, a resource file, or with clobber
    // anything) and reads its resources unless clobber.
    status_t _ReadContainer(uint64 fileSize, bool clobber);
    status_t _WriteNewFile(int fd, std::vector<uint64>* dataOffsets, std::vector<uint64>* dataSizes,
                           bool overImage = false, uint64* fileEnd = nullptr) const;
    void _Close();
    // After a whole write: every resource is read from the file, at offsets with sizes.
    void _TakeWritten(const std::vector<uint64>& offsets, const std::vector<uint64>& sizes);

    status_t fInitStatus;
    std::string fPath;     // resolved path of the attached file
    FileDescriptor fFile;  // the attached file, read-only
    FileDescriptor fSpool; // unlinked temporary file holding pending data, if any
    uint64 fSpoolEnd;
    bool fSpoolInTemp = false; // the spool lies in TMPDIR (else beside the file)
    Container fContainer;
    uint64 fElfEnd; // bytes of the ELF image kept before the resources
    uint64 fStart;  // offset of the resource section (R)
    // The size a cut-off file would need to hold its resource section, or 0; its size.
    uint64 fExpectedSize = 0;
    uint64 fFileSize = 0;
    bool fDirty;
    std::vector<Item> fItems;
    mutable int32 fLastFound;
};
