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
//
// Two threads: given a second reader of the same archive (SetHelperReader), entries are
// inflated and written on two threads at once, each taking the next batch of entries in
// archive order as it is done with one; an archive that names an entry twice is unpacked
// on one thread, so the later entry wins as always. The first failure in archive order
// is the one reported, and both threads stop at their next entry.
// Ownership: the object owns its folder descriptors. One thread at a time calls it;
// unpacking is a stop checkpoint after every piece of data on both threads (WorkerStopped
// reaches the caller once both have left, with no descriptor open).
#pragma once

#include "NodeTagger.h"
#include "SupportDefs.h"
#include "ZipEntryWriter.h"

#include <functional>
#include <memory>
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
    // Sees a file's data as it is written, on the thread writing it (worker 0 or 1):
    // each piece in order, then once with no data when the file is complete.
    using DataFunction = ZipEntryWriter::DataFunction;
    using Made = ZipEntryWriter::Made;

    // Unpacks into the folder at path (links followed for the folder itself only).
    explicit ZipUnpacker(const char* folder);
    ~ZipUnpacker();
    ZipUnpacker(const ZipUnpacker&) = delete;
    ZipUnpacker& operator=(const ZipUnpacker&) = delete;

    status_t InitCheck() const { return fStatus; }
    // Set before Unpack: every file's data is shown to observer as it is written.
    void SetDataObserver(DataFunction observer) { fObserver = std::move(observer); }
    // Set before Unpack: every entry made gets these attributes while it is open. With
    // prime, the folder unpacked into is given its type and the first attribute first
    // (NodeTagger::Prime), for a private folder.
    void SetTagger(NodeTagger tagger, bool prime = false)
    {
        fTagger = std::move(tagger);
        fPrime = prime;
    }
    // Set before Unpack: a second reader of the same archive, positioned before its first
    // entry, for a second thread; it must outlive Unpack.
    void SetHelperReader(ZipReader* helper) { fHelper = helper; }

    // Writes every entry of the reader (positioned before its first entry) into the
    // folder. B_OK; B_NOT_ALLOWED for a refused entry; B_BAD_DATA for a damaged archive;
    // else the file system's error.
    status_t Unpack(ZipReader& reader, const ProgressFunction& progress = nullptr);
    // Checks every entry's name and kind without writing anything (the data is not read,
    // so sizes and links met on the way are only checked by Unpack).
    status_t Check(ZipReader& reader);

    // Whether a second reader of the archive is worth making: many entries, of a size
    // whose inflating outweighs their cost to the file system.
    static bool WantsHelper(const ZipReader& reader);

    // Whether a stored name may be unpacked: not empty, not absolute, no ".." component.
    static bool IsSafeName(const std::string& name) { return ZipEntryWriter::IsSafeName(name); }

    // The entries the last Unpack made (folders the names imply included), each once with
    // the index of the archive entry whose writing made it, in that order; taken once.
    std::vector<Made> TakeMadeEntries() { return std::move(fMade); }
    const std::string& ErrorText() const { return fError; }

private:
    struct Shared;

    bool _UsesHelper(const ZipReader& reader) const;
    void _RunWorker(int worker, ZipReader& reader, Shared& shared, ZipEntryWriter& writer,
                    const ProgressFunction& progress);
    void _RunHelper(ZipReader& reader, Shared& shared, ZipEntryWriter& writer);
    status_t _Collect(Shared& shared, std::vector<std::unique_ptr<ZipEntryWriter>>& writers);

    int fFolderFd = -1;
    status_t fStatus = B_NO_INIT;
    std::string fFolderPath;
    std::string fError;
    DataFunction fObserver;
    NodeTagger fTagger;
    ZipReader* fHelper = nullptr;
    bool fPrime = false;
    std::vector<Made> fMade;
};
