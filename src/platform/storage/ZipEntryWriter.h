// ZipEntryWriter: writes single entries of a zip archive into a folder, for one thread of
// an unpacking (ZipUnpacker, which documents what is refused and what is kept). Several
// writers may fill the same folder at once: every folder is opened one component at a
// time without following links, and a folder another writer made meanwhile is taken as
// it stands. Each entry is given its attributes (NodeTagger) while it is open, and the
// names of the entries a writer made are kept, each with the index of the archive entry
// that made it.
//
// Ownership: the writer owns its cached parent folder descriptor, not the root folder.
// One thread per writer; WorkerStopped at a checkpoint leaves no descriptor open.
#pragma once

#include "SupportDefs.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class NodeTagger;
class ZipReader;
struct ZipEntryInfo;

class ZipEntryWriter
{
public:
    // Sees a file's data as it is written: each piece in order, then once with no data
    // when the file is complete. worker is the writer's number.
    using DataFunction = std::function<void(int worker, const ZipEntryInfo& entry,
                                            const void* data, size_t size)>;

    // The permission bits and times a folder entry takes once everything in it is written.
    struct FolderFacts {
        std::string path;
        uint32 mode = 0;
        bool made = false; // made by this unpacking, so it is still to be tagged
        bool timesKnown = false;
        int64 times[4] = {}; // accessed seconds, nanoseconds, modified seconds, nanoseconds
    };
    // A made entry: the index of the archive entry that made it, and its stored name.
    using Made = std::pair<uint64, std::string>;

    ZipEntryWriter(int folderFd, const std::string& folderPath, const NodeTagger& tagger,
                   const DataFunction& observer, int worker);
    ~ZipEntryWriter();
    ZipEntryWriter(const ZipEntryWriter&) = delete;
    ZipEntryWriter& operator=(const ZipEntryWriter&) = delete;

    // Writes the reader's current entry (number index in the archive); afterPiece is
    // called after every piece of file data. B_OK, B_NOT_ALLOWED, B_BAD_DATA or the file
    // system's error, with a sentence in ErrorText.
    status_t Write(ZipReader& reader, const ZipEntryInfo& entry, uint64 index,
                   const std::function<void()>& afterPiece);
    // Gives the folders their modes and times, deepest first (and the ones this unpacking
    // made their attributes first).
    status_t FinishFolders(std::vector<FolderFacts>* folders);

    // Whether an entry may be written at all: B_OK, or the refusal with ErrorText.
    status_t Check(const ZipEntryInfo& entry);
    static bool IsSafeName(const std::string& name);

    std::vector<FolderFacts>& Folders() { return fFolders; }
    std::vector<Made>& MadeEntries() { return fMade; }
    const std::string& ErrorText() const { return fError; }

private:
    status_t _OpenParent(const std::string& name, int* fd, std::string* leaf);
    status_t _WalkFrom(int start, const std::vector<std::string>& parts, size_t from, bool create,
                       int* fd);
    status_t _StepInto(int current, const std::vector<std::string>& parts, size_t index,
                       bool create, int* next);
    status_t _WriteFile(ZipReader& reader, const ZipEntryInfo& entry, int parent,
                        const std::string& leaf, const std::function<void()>& afterPiece);
    status_t _WriteData(ZipReader& reader, const ZipEntryInfo& entry, int fd,
                        const std::function<void()>& afterPiece, std::string* head);
    status_t _CloseFile(const ZipEntryInfo& entry, int fd, const std::string& head);
    status_t _WriteLink(const ZipEntryInfo& entry, int parent, const std::string& leaf);
    status_t _MakeFolder(const ZipEntryInfo& entry, int parent, const std::string& leaf);
    status_t _MakeRoomFor(int parent, const std::string& leaf, const std::string& name);
    status_t _Refuse(const std::string& name, const char* why);
    status_t _Failed(const std::string& name, status_t error);
    void _ForgetParent();

    const int fFolderFd;
    const std::string fFolderPath;
    const NodeTagger& fTagger;
    const DataFunction& fObserver;
    const int fWorker;
    uint64 fIndex = 0; // the archive entry being written
    std::vector<std::string> fParentParts; // the folder fParentFd stands for
    int fParentFd = -1;
    std::vector<FolderFacts> fFolders;
    std::vector<Made> fMade;
    std::string fError;
};
