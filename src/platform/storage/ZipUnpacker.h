// ZipUnpacker: writes the entries of a zip archive into a folder, safely whatever the
// archive holds. Refused, with a sentence in ErrorText and B_NOT_ALLOWED or B_BAD_DATA:
// - a name that is empty, absolute or holds a ".." component ('/' and '\' both count as
//   separators, as the archiving tools of some systems write them);
// - an entry whose path meets a symbolic link, one the archive made or one already there:
//   nothing is ever written through a link;
// - an encrypted entry (the package writer never encrypts, so it is a damaged archive),
//   devices, pipes and other kinds that are not files, folders or links;
// - a file whose data does not match its declared size, checked while the data arrives:
//   no more than the declared size is ever written.
// Files, folders and links keep their permission bits (without set-id bits; folders with
// their sticky bit) and times;
// folders take theirs once everything inside them is written. Folders the names imply are
// made as needed. An existing file or link at an entry's path is replaced; an existing
// folder is kept.
//
// On failure what was written stays: callers unpack into a private folder and discard it.
// Ownership: the object owns its folder descriptors. One thread at a time; unpacking is a
// stop checkpoint after every piece of data (WorkerStopped leaves no descriptor open).
#pragma once

#include "SupportDefs.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ZipReader;
struct ZipEntryInfo;

class ZipUnpacker
{
public:
    // Progress in archive bytes: how far reading has come and the archive's size.
    using ProgressFunction = std::function<void(uint64 done, uint64 total)>;
    // Sees a file's data as it is written: each piece in order, then once with no data
    // when the file is complete. name is the entry's stored name.
    using DataFunction =
        std::function<void(const std::string& name, const void* data, size_t size)>;

    // Unpacks into the folder at path (links followed for the folder itself only).
    explicit ZipUnpacker(const char* folder);
    ~ZipUnpacker();
    ZipUnpacker(const ZipUnpacker&) = delete;
    ZipUnpacker& operator=(const ZipUnpacker&) = delete;

    status_t InitCheck() const { return fStatus; }
    // Set before Unpack: every file's data is shown to observer as it is written.
    void SetDataObserver(DataFunction observer) { fObserver = std::move(observer); }

    // Writes every entry of the reader (positioned before its first entry) into the
    // folder. B_OK; B_NOT_ALLOWED for a refused entry; B_BAD_DATA for a damaged archive;
    // else the file system's error.
    status_t Unpack(ZipReader& reader, const ProgressFunction& progress = nullptr);
    // Checks every entry's name and kind without writing anything (the data is not read,
    // so sizes and links met on the way are only checked by Unpack).
    status_t Check(ZipReader& reader);

    // Whether a stored name may be unpacked: not empty, not absolute, no ".." component.
    static bool IsSafeName(const std::string& name);

    // Files, folders and links written by the last Unpack.
    uint64 EntriesWritten() const { return fEntries; }
    const std::string& ErrorText() const { return fError; }

private:
    struct FolderFacts {
        std::string path;
        uint32 mode = 0;
        bool timesKnown = false;
        int64 times[4] = {}; // accessed seconds, nanoseconds, modified seconds, nanoseconds
    };

    status_t _CheckEntry(const ZipEntryInfo& entry);
    status_t _OpenParent(const std::string& path, bool create, int* fd, std::string* leaf);
    status_t _WalkFrom(int start, const std::vector<std::string>& parts, size_t from, bool create,
                       int* fd);
    status_t _WriteFile(ZipReader& reader, const ZipEntryInfo& entry, int parent,
                        const std::string& leaf, const ProgressFunction& progress);
    status_t _WriteLink(const ZipEntryInfo& entry, int parent, const std::string& leaf);
    status_t _MakeFolder(const ZipEntryInfo& entry, int parent, const std::string& leaf);
    status_t _MakeRoomFor(int parent, const std::string& leaf, const std::string& name);
    status_t _FinishFolders();
    status_t _Refuse(const std::string& name, const char* why);
    status_t _Failed(const std::string& name, status_t error);
    void _ForgetParent();

    int fFolderFd = -1;
    status_t fStatus = B_NO_INIT;
    std::string fFolderPath;
    std::vector<std::string> fParentParts; // the folder fParentFd stands for
    int fParentFd = -1;
    std::vector<FolderFacts> fFolders;
    uint64 fEntries = 0;
    std::string fError;
    DataFunction fObserver;
};
