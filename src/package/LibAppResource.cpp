/*
 * Extends a resource view of an executable or other file with what an installer needs. It extracts
 * an archive resource either as a raw zip file or unpacked, optionally checking its SHA-256
 * against an expected digest. It can also collect per-file digests and the entries it created,
 * store a directory as a zipped archive resource, read configuration strings and copy resources to
 * another file. Extraction always writes into a private folder beside the destination, checks the
 * result, and only then moves it into place. ArchiveHash and FileHashes carry the hashing state of
 * one extraction between ExtractEntry, _Unpack, _WriteRaw and _KeepResults. The fDamaged,
 * fFileDigests and fMadeEntries results are reset at the start of every ExtractEntry.
 */
#include "LibAppResource.h"

#include "BackgroundSha256.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "LibArchive.h"
#include "LibFile.h"
#include "LibPath.h"
#include "LibTempFolder.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "StopContext.h"
#include "TreeOps.h"
#include "ZipReader.h"
#include "ZipUnpacker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Pieces in which extraction streams a resource to its temporary file.
constexpr size_t kExtractChunk = 64 * 1024;
// Pieces in which an archive is stored into a resource.
constexpr size_t kAddChunk = 1024;
// The archive's name inside the private folder of AddEntry.
constexpr const char* kAddArchiveName = "zip_resource_file.zip";
// The raw archive's name inside the private folder of ExtractEntry.
constexpr const char* kRawArchiveName = "archive.zip";

// A name that can only mean an entry directly inside the unpacking folder.
bool IsPlainLeaf(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool WriteAll(BFile& file, const uint8* data, size_t size)
{
    // Write may store fewer bytes than asked, so the rest is written until done. A write of zero
    // or an error ends with false, so the loop cannot spin forever.
    while (size > 0) {
        ssize_t written = file.Write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

LibAppResource::LibAppResource(const uint32& openMode)
{
    std::string path;
    // If the program's own path cannot be found, nothing is attached, and later lookups behave as
    // for a missing file.
    if (GetExecutablePath(&path) == B_OK)
        _Attach(path.c_str(), openMode);
}

LibAppResource::LibAppResource(const char* path, uint32 openMode)
{
    _Attach(path, openMode);
}

LibAppResource::~LibAppResource()
{
    fFile.Unset();
}

void LibAppResource::_Attach(const char* path, uint32 openMode)
{
    if (path == nullptr)
        return;
    // Only the access mode matters: the file is never created or truncated here, and
    // changes reach it by replacement when the resources are synced.
    uint32 access = openMode & uint32(B_WRITE_ONLY | B_READ_WRITE);
    // Any mode with a write bit becomes B_READ_WRITE, so B_WRITE_ONLY is never used to open the
    // file.
    if (access != uint32(B_READ_ONLY))
        access = B_READ_WRITE;
    status_t status = fFile.SetTo(path, access);
    // A running executable cannot be opened for writing; its resources are written by
    // replacing the file, so reading it is enough.
    // Reading is all an installer on a read-only volume, or one the user may not change,
    // needs: the handle attaches read-only and only a later write would fail.
    if ((status == B_BUSY || status == B_READ_ONLY_DEVICE || status == B_PERMISSION_DENIED) &&
        access == uint32(B_READ_WRITE))
        status = fFile.SetTo(path, B_READ_ONLY);
    // When the file cannot be opened, fAttached stays at its initial value and fFile stays unset.
    if (status != B_OK)
        return;
    // If the resource view cannot be set up, the file handle is released so that no open file
    // outlives a failed attach.
    fAttached = SetTo(path, false) == B_OK;
    if (!fAttached)
        fFile.Unset();
}

// The archive's bytes, hashed as the reader meets them in order; what it skipped or read
// out of order is hashed from the resource before the entry is moved.
class LibAppResource::ArchiveHash
{
public:
    explicit ArchiveHash(bool active)
        : fHash(active ? std::make_unique<BackgroundSha256>() : nullptr)
    {
    }

    bool Active() const { return fHash != nullptr; }
    BackgroundSha256* Get() { return fHash.get(); }
    // All size bytes were fed through Get().
    void FedWhole(uint64 size) { fHashed = size; }

    // fHashed is the count of leading bytes already fed in order. Only a read that starts at or
    // before it and reaches past it adds anything. With fHashed 100, a 50-byte read at offset 80
    // skips 20 bytes, hashes 30 and moves fHashed to 130. A read starting at 200 is ignored until
    // Matches rereads that range.
    void Saw(uint64 offset, const void* buffer, ssize_t read)
    {
        if (fHash == nullptr || read <= 0 || offset > fHashed || offset + uint64(read) <= fHashed)
            return;
        const uint64 skip = fHashed - offset;
        fHash->Update(static_cast<const uint8*>(buffer) + skip, size_t(read) - skip);
        fHashed = offset + uint64(read);
    }

    // This finishes the in-order hash by rereading the resource from fHashed to size, then
    // compares. A failed or empty read counts as a mismatch. It is only called on an active hash,
    // since fHash is used without a test.
    bool Matches(const LibAppResource& resources, int32 id, uint64 size,
                 const Sha256::Digest& expected)
    {
        std::vector<uint8> buffer(kExtractChunk);
        while (fHashed < size) {
            StopContext::Checkpoint();
            const ssize_t count = resources.ReadResource(
                config::kArchiveResourceType, id, buffer.data(), off_t(fHashed),
                size_t(std::min<uint64>(buffer.size(), size - fHashed)));
            if (count <= 0)
                return false;
            fHash->Update(buffer.data(), size_t(count));
            fHashed += uint64(count);
        }
        return fHash->Final() == expected;
    }

private:
    std::unique_ptr<BackgroundSha256> fHash;
    uint64 fHashed = 0;
};

// The digests of the files an unpacking writes, on the threads writing them: small files
// at once, larger ones on a hashing thread of the writing thread's own.
class LibAppResource::FileHashes
{
public:
    // worker must be 0 or 1, the two slots of fWorkers. A call with no data marks the end of the
    // file named in entry. Files up to 1 MiB are finished at once on the calling thread. Larger
    // ones go to a per-worker BackgroundSha256, created on first need, which records the digest
    // under the name at Mark.
    void See(int worker, const ZipEntryInfo& entry, const void* data, size_t size)
    {
        Worker& mine = fWorkers[worker];
        if (uint64(entry.size) <= kHashAtOnce) {
            if (size > 0)
                mine.hash.Update(data, size);
            else
                mine.marks.emplace_back(entry.name, mine.hash.Final());
            return;
        }
        if (mine.background == nullptr)
            mine.background = std::make_unique<BackgroundSha256>();
        if (size > 0)
            mine.background->Update(data, size);
        else
            mine.background->Mark(entry.name);
    }

    // Every file's digest, by its stored name; once.
    std::vector<std::pair<std::string, Sha256::Digest>> Finish()
    {
        std::vector<std::pair<std::string, Sha256::Digest>> all;
        // The results are gathered per worker, in-place digests before background ones, so the
        // order is not the archive's order; callers match by name.
        for (Worker& worker : fWorkers) {
            all.insert(all.end(), worker.marks.begin(), worker.marks.end());
            if (worker.background == nullptr)
                continue;
            // Final waits for the background thread, so every Mark issued before has its digest in
            // Marks.
            worker.background->Final();
            const auto& marks = worker.background->Marks();
            all.insert(all.end(), marks.begin(), marks.end());
        }
        return all;
    }

private:
    // Files up to this size are hashed by the thread writing them.
    static constexpr uint64 kHashAtOnce = 1024 * 1024;
    struct Worker {
        Sha256 hash;
        std::vector<std::pair<std::string, Sha256::Digest>> marks;
        std::unique_ptr<BackgroundSha256> background;
    };
    Worker fWorkers[2];
};

namespace
{

// A stored name's path below the entry named name ("" for that entry, "/sub" below it).
bool BelowEntry(const std::string& name, std::string entry, std::string* relative)
{
    // Trailing slashes of directory entries are dropped first; entry is a copy, so the caller's
    // name is untouched.
    while (!entry.empty() && entry.back() == '/')
        entry.pop_back();
    if (entry == name)
        relative->clear();
    else if (entry.compare(0, name.size() + 1, name + "/") == 0)
        *relative = entry.substr(name.size());
    else
        return false;
    return true;
}

} // namespace

bool LibAppResource::ExtractEntry(const int32& id, const char* destination, bool unpack,
                                  const ExtractProgress& progress,
                                  const Sha256::Digest* expected)
{
    // Results of an earlier extraction are cleared first, so a failure never leaves another
    // archive's digests or entries behind.
    fDamaged = false;
    fFileDigests.clear();
    fMadeEntries.clear();
    const char* namePointer = nullptr;
    size_t size = 0;
    if (destination == nullptr || destination[0] == '\0' ||
        !GetResourceInfo(config::kArchiveResourceType, id, &namePointer, &size))
        return false;
    const std::string name = namePointer != nullptr ? namePointer : "";
    // Unpacking expects the archive's top entry to be this name directly inside the private
    // folder, which is also the path moved to the destination.
    if (unpack && !IsPlainLeaf(name)) {
        fprintf(stderr, "Archive resource %d is not named by a plain leaf name\n",
                static_cast<int>(id));
        return false;
    }
    // Destinations of any depth: the path is text here, never a path object.
    const std::string target = BPath::Normalize(destination);
    const size_t slash = target.find_last_of('/');
    // The destination needs a parent folder and a last component: "Foo" or a path ending in a
    // slash is refused. For "/Foo", the parent is "/".
    if (slash == std::string::npos || slash + 1 == target.size()) {
        fprintf(stderr, "Archive resource %d has no usable destination: %s\n", static_cast<int>(id),
                destination);
        return false;
    }
    LibTempFolder folder(slash == 0 ? "/" : target.substr(0, slash).c_str(), "unpack");
    if (folder.InitCheck() != B_OK) {
        fprintf(stderr, "Could not make an unpacking folder beside %s: %s\n", target.c_str(),
                StatusText(folder.InitCheck()).c_str());
        return false;
    }
    // A file unchanged since its archives were checked needs no second hashing.
    const bool trusted = expected != nullptr && fUnchanged && fUnchanged();
    // Hashing is active only when a digest must actually be checked; otherwise _Unpack may use a
    // second reader thread.
    ArchiveHash hash(expected != nullptr && !trusted);
    const std::string moving = folder.ChildPath(unpack ? name.c_str() : kRawArchiveName);
    if (unpack ? !_Unpack(id, size, folder.Path(), name, progress, hash)
               : !_WriteRaw(id, size, moving.c_str(), hash.Get()))
        return false;
    // A raw copy hashes every byte it writes, so Matches has nothing left to reread.
    if (!unpack)
        hash.FedWhole(size);
    // The check comes before the move, so a damaged archive never reaches the destination, and
    // fDamaged tells this failure apart from others.
    if (expected != nullptr && (trusted ? !fUnchanged() : !hash.Matches(*this, id, size, *expected))) {
        fDamaged = true;
        fprintf(stderr,
                "Archive resource %d is damaged: its SHA-256 does not match the package's "
                "digest manifest\n",
                static_cast<int>(id));
        return false;
    }
    if (!LibMove(moving.c_str(), destination)) {
        fprintf(stderr, "Could not move archive resource %d to %s\n", static_cast<int>(id),
                destination);
        return false;
    }
    // Entries tagged while they were written have their types already.
    if (!(unpack && fTagging))
        Libmimeset(destination);
    return true;
}

bool LibAppResource::_Unpack(int32 id, size_t size, const std::string& folder,
                             const std::string& name, const ExtractProgress& progress,
                             ArchiveHash& hash)
{
    ZipReader reader;
    ZipReader helper;
    ZipUnpacker unpacker(folder.c_str());
    FileHashes files;
    if (fCollectFileDigests)
        unpacker.SetDataObserver(
            [&files](int worker, const ZipEntryInfo& entry, const void* data, size_t count) {
                files.See(worker, entry, data, count);
            });
    if (fTagging)
        unpacker.SetTagger(NodeTagger(fTagAttributes, true), true);
    // read is the plain resource reader. The main reader wraps it so every byte it meets passes
    // through ArchiveHash::Saw, while the helper gets it unwrapped.
    auto read = [this, id](uint64 offset, void* buffer, size_t count) {
        return ReadResource(config::kArchiveResourceType, id, buffer, off_t(offset), count);
    };
    status_t status = reader.SetTo(
        [&read, &hash](uint64 offset, void* buffer, size_t count) {
            const ssize_t done = read(offset, buffer, count);
            hash.Saw(offset, buffer, done);
            return done;
        },
        size);
    // A second thread reads on its own, where the archive's bytes need no hashing in order.
    if (status == B_OK && !hash.Active() && ZipUnpacker::WantsHelper(reader) &&
        helper.SetTo(read, size) == B_OK)
        unpacker.SetHelperReader(&helper);
    if (status == B_OK)
        status = unpacker.Unpack(reader, progress);
    if (status != B_OK) {
        // The unpacker's own text is preferred; the reader's text is prefixed with "it" to name
        // the archive.
        std::string why =
            !unpacker.ErrorText().empty() ? unpacker.ErrorText() : "it " + reader.ErrorText();
        fprintf(stderr, "Could not unpack archive resource %d: %s\n", static_cast<int>(id),
                why.c_str());
        return false;
    }
    // Results are kept before the existence check, so they are filled even when the named entry
    // turns out missing.
    _KeepResults(name, fCollectFileDigests ? &files : nullptr, unpacker.TakeMadeEntries());
    // An archive whose top entry is not named after the resource would leave nothing to move, so
    // it is refused here.
    if (!TreeOps::Exists(folder + "/" + name)) {
        fprintf(stderr, "Archive resource %d holds no entry named %s\n", static_cast<int>(id),
                name.c_str());
        return false;
    }
    return true;
}

void LibAppResource::_KeepResults(const std::string& name, FileHashes* files,
                                  std::vector<std::pair<uint64, std::string>> made)
{
    std::string relative;
    if (files != nullptr) {
        // Only files at or below the named entry are kept, with paths relative to it; the named
        // file itself gets "".
        for (auto& [entry, digest] : files->Finish()) {
            if (BelowEntry(name, entry, &relative))
                fFileDigests.emplace_back(relative, digest);
        }
    }
    // The list of made entries is only kept when tagging was on.
    if (!fTagging)
        return;
    fMadeEntries.reserve(made.size());
    for (auto& [index, entry] : made) {
        if (BelowEntry(name, entry, &relative))
            fMadeEntries.push_back(relative);
        // Each stored name's memory is released as soon as it has been used, which bounds the peak
        // memory for archives with many entries.
        std::string().swap(entry);
    }
}

bool LibAppResource::ReadArchiveDirectory(int32 id, ZipDirectory* directory)
{
    const char* name = nullptr;
    size_t size = 0;
    if (directory == nullptr || !GetResourceInfo(config::kArchiveResourceType, id, &name, &size))
        return false;
    // The directory is read straight from the resource through ReadResource at the offsets it asks
    // for; nothing is extracted.
    status_t status = directory->Read(
        [this, id](uint64 offset, void* buffer, size_t count) {
            return ReadResource(config::kArchiveResourceType, id, buffer, off_t(offset), count);
        },
        size);
    // A successful read is not enough: the directory must also report itself as known.
    return status == B_OK && directory->Known();
}

bool LibAppResource::_WriteRaw(int32 id, size_t size, const char* path, BackgroundSha256* hash)
{
    BFile file;
    // B_FAIL_IF_EXISTS means the copy always lands in a new file of the fresh private folder,
    // never in an existing one.
    if (file.SetTo(path, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS) != B_OK) {
        fprintf(stderr, "Could not make %s for archive resource %d\n", path, static_cast<int>(id));
        return false;
    }
    std::vector<uint8> buffer(kExtractChunk);
    off_t offset = 0;
    while (static_cast<size_t>(offset) < size) {
        StopContext::Checkpoint();
        ssize_t count =
            ReadResource(config::kArchiveResourceType, id, buffer.data(), offset, buffer.size());
        // A read of zero bytes before size is reached fails the copy instead of looping.
        if (count <= 0 || !WriteAll(file, buffer.data(), static_cast<size_t>(count))) {
            fprintf(stderr, "Could not copy archive resource %d to %s\n", static_cast<int>(id),
                    path);
            return false;
        }
        // Only bytes that were both read and written reach the hash, in file order.
        if (hash != nullptr)
            hash->Update(buffer.data(), size_t(count));
        offset += count;
    }
    return true;
}

bool LibAppResource::AddEntry(const char* source, const int32& id, const char* name)
{
    LibTempFolder folder("zip");
    // The bare name is used only for the failure message when the private folder could not be
    // made.
    std::string archivePath = folder.InitCheck() == B_OK ? folder.ChildPath(kAddArchiveName)
                                                         : std::string(kAddArchiveName);
    BFile archive;
    if (source == nullptr || folder.InitCheck() != B_OK ||
        !LibZip(archivePath.c_str(), source, 9) ||
        archive.SetTo(archivePath.c_str(), B_READ_ONLY) != B_OK) {
        fprintf(stderr, "%s failed\n", archivePath.c_str());
        return false;
    }
    off_t size = 0;
    // An empty archive, or one larger than a resource can hold, is refused before the old resource
    // is removed.
    if (archive.GetSize(&size) != B_OK || size <= 0 ||
        static_cast<uint64>(size) > BResources::kMaxResourceSize) {
        fprintf(stderr, "%s failed\n", archivePath.c_str());
        return false;
    }

    // The old resource goes first, so the first piece creates a fresh one with the new name. A
    // 2500-byte archive is stored as pieces of 1024, 1024 and 452 bytes.
    RemoveResource(config::kArchiveResourceType, id);
    std::vector<uint8> buffer(kAddChunk);
    for (off_t offset = 0; offset < size; offset += kAddChunk) {
        StopContext::Checkpoint();
        size_t chunk = static_cast<size_t>(std::min<off_t>(kAddChunk, size - offset));
        status_t status = B_IO_ERROR;
        // A short read of the zip file counts as a failure, just like a failed write to the
        // resource.
        if (archive.ReadAt(offset, buffer.data(), chunk) == static_cast<ssize_t>(chunk)) {
            status =
                offset == 0
                    ? AddResource(config::kArchiveResourceType, id, buffer.data(), chunk, name)
                    : WriteResource(config::kArchiveResourceType, id, buffer.data(), offset, chunk);
        }
        if (status != B_OK) {
            // A truncated archive must not pass for the item.
            RemoveResource(config::kArchiveResourceType, id);
            fprintf(stderr, "%s failed\n", archivePath.c_str());
            return false;
        }
    }
    return true;
}

std::unique_ptr<char[]> LibAppResource::FindString(const int32& id) const
{
    size_t size = 0;
    // A missing resource, an empty one, or one over kMaxStringSize yields null, so the allocation
    // below is bounded.
    if (!GetResourceInfo(config::kConfigResourceType, id, nullptr, &size) || size == 0 ||
        size > kMaxStringSize)
        return nullptr;
    // One byte more than the resource holds leaves room for the terminating NUL; the resource
    // itself need not carry one.
    std::unique_ptr<char[]> text(new char[size + 1]);
    size_t done = 0;
    // Reads may return fewer bytes than asked, so reading goes on from where the last read
    // stopped. Any empty or failed read yields null.
    while (done < size) {
        ssize_t count = ReadResource(config::kConfigResourceType, id, text.get() + done,
                                     static_cast<off_t>(done), size - done);
        if (count <= 0)
            return nullptr;
        done += static_cast<size_t>(count);
    }
    text[size] = '\0';
    return text;
}

bool LibAppResource::CopyResource(const int32& id, type_code type, LibAppResource& target) const
{
    const char* namePointer = nullptr;
    size_t size = 0;
    // A resource that is not there counts as copied: there is nothing to carry over.
    if (!GetResourceInfo(type, id, &namePointer, &size))
        return true;
    const std::string name = namePointer != nullptr ? namePointer : "";
    std::vector<uint8> buffer(std::min<size_t>(size, kExtractChunk));
    size_t offset = 0;
    // do-while makes a zero-size resource still produce one pass, with a chunk of 0 and a count of
    // 0, so the target gets an empty resource of the same name.
    do {
        StopContext::Checkpoint();
        size_t chunk = std::min(buffer.size(), size - offset);
        ssize_t count =
            chunk > 0 ? ReadResource(type, id, buffer.data(), static_cast<off_t>(offset), chunk)
                      : 0;
        status_t status = B_IO_ERROR;
        // Each read must return exactly the asked chunk. A short read fails the copy and removes
        // what was already written to the target.
        if (count == static_cast<ssize_t>(chunk)) {
            status = offset == 0 ? target.AddResource(type, id, buffer.data(), chunk, name.c_str())
                                 : target.WriteResource(type, id, buffer.data(),
                                                        static_cast<off_t>(offset), chunk);
        }
        if (status != B_OK) {
            target.RemoveResource(type, id);
            return false;
        }
        offset += chunk;
    } while (offset < size);
    return true;
}
