// ZipWriter: writes one zip archive of a file, a symbolic link or a folder tree straight
// into a resource sink, in the form the installer unpacks: Unix modes, links stored as
// links, modification times (UTC, in the extended-timestamp field) and Zip64 records
// where an entry of 4 GiB or more, or more than 65,534 entries, need them. Folders are
// walked in byte order of their names and nothing of the build machine (owners, access
// times, the build time) is stored, so the same tree always gives the same bytes.
// Regular files are deflated at the default level and read in large blocks.
//
// One archive per writer; Add any number of trees, then Finish once. Not thread-safe.
#pragma once

#include "Resources.h"
#include "SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

class ZipWriter
{
public:
    // clampTime: when not negative, later modification times are stored as this time.
    explicit ZipWriter(BResourceSink& sink, int64 clampTime = -1);
    ~ZipWriter();

    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Stores source under entryName (one plain name). followLink: a source that is a
    // symbolic link is stored as what it points to. B_OK, or an error with a problem text
    // naming the path (a sink error is passed on as it is).
    status_t Add(const std::string& source, const std::string& entryName, bool followLink,
                 std::string* problem);
    // Writes the central directory and the end records.
    status_t Finish(std::string* problem);

    // Largest name of one entry in a folder, in bytes (what Linux file systems allow).
    static constexpr size_t kMaxNameLength = 255;

private:
    struct Entry {
        std::string name;
        uint64 offset = 0; // of its local header
        uint64 size = 0;
        uint64 compressed = 0;
        uint32 crc = 0;
        uint32 mode = 0;
        uint32 mtime = 0;
        uint16 method = 0;
        uint16 flags = 0;
        bool zip64 = false;
    };

    status_t _AddPath(const std::string& path, const std::string& name, bool followLink,
                      std::string* problem);
    status_t _WriteLocalHeader(Entry& entry);
    status_t _PatchLocalHeader(const Entry& entry);
    status_t _WriteStored(Entry& entry, const std::string& data);
    status_t _WriteFile(Entry& entry, const std::string& path, uint64 expectedSize,
                        std::string* problem);
    // Starts or resets the deflater and its buffers.
    status_t _StartDeflater(std::string* problem);
    // Deflates what is left of fd into the sink; entry gets the checksum and sizes.
    status_t _Deflate(int fd, Entry& entry, const std::string& path, std::string* problem);
    static void _AppendCentralHeader(const Entry& entry, std::vector<uint8>* block);
    uint32 _StoredTime(int64 mtime) const;

    BResourceSink& fSink;
    int64 fClampTime;
    std::vector<Entry> fEntries;
    std::vector<uint8> fIn;
    std::vector<uint8> fOut;
    struct Deflater;
    std::unique_ptr<Deflater> fDeflater;
};
