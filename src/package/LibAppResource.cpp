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
    if (status != B_OK)
        return;
    fAttached = SetTo(path, false) == B_OK;
    if (!fAttached)
        fFile.Unset();
}

bool LibAppResource::ExtractEntry(const int32& id, const char* destination, bool unpack,
                                  const ExtractProgress& progress,
                                  const Sha256::Digest* expected)
{
    fDamaged = false;
    fFileDigests.clear();
    const char* namePointer = nullptr;
    size_t size = 0;
    if (destination == nullptr || destination[0] == '\0' ||
        !GetResourceInfo(config::kArchiveResourceType, id, &namePointer, &size))
        return false;
    const std::string name = namePointer != nullptr ? namePointer : "";
    if (unpack && !IsPlainLeaf(name)) {
        fprintf(stderr, "Archive resource %d is not named by a plain leaf name\n",
                static_cast<int>(id));
        return false;
    }
    // Destinations of any depth: the path is text here, never a path object.
    const std::string target = BPath::Normalize(destination);
    const size_t slash = target.find_last_of('/');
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

    // The archive's bytes are hashed as the reader meets them in order; what it skipped
    // or read out of order is hashed from the file before the entry is moved.
    // A file unchanged since its archives were checked needs no second hashing.
    const bool trusted = expected != nullptr && fUnchanged && fUnchanged();
    std::unique_ptr<BackgroundSha256> hash =
        expected != nullptr && !trusted ? std::make_unique<BackgroundSha256>() : nullptr;
    uint64 hashed = 0;
    auto finishHash = [&]() {
        std::vector<uint8> buffer(kExtractChunk);
        while (hashed < size) {
            StopContext::Checkpoint();
            const ssize_t count =
                ReadResource(config::kArchiveResourceType, id, buffer.data(), off_t(hashed),
                             size_t(std::min<uint64>(buffer.size(), size - hashed)));
            if (count <= 0)
                return false;
            hash->Update(buffer.data(), size_t(count));
            hashed += uint64(count);
        }
        return hash->Final() == *expected;
    };

    std::string moving;
    if (unpack) {
        ZipReader reader;
        ZipUnpacker unpacker(folder.Path().c_str());
        // Entry names start with the resource's name, which becomes the destination.
        std::unique_ptr<BackgroundSha256> files =
            fCollectFileDigests ? std::make_unique<BackgroundSha256>() : nullptr;
        if (files != nullptr) {
            unpacker.SetDataObserver(
                [&files](const std::string& entry, const void* data, size_t count) {
                    if (count > 0)
                        files->Update(data, count);
                    else
                        files->Mark(entry);
                });
        }
        status_t status = reader.SetTo(
            [this, id, &hash, &hashed](uint64 offset, void* buffer, size_t count) {
                const ssize_t read =
                    ReadResource(config::kArchiveResourceType, id, buffer, off_t(offset), count);
                if (hash != nullptr && read > 0 && offset <= hashed &&
                    offset + uint64(read) > hashed) {
                    const uint64 skip = hashed - offset;
                    hash->Update(static_cast<const uint8*>(buffer) + skip, size_t(read) - skip);
                    hashed = offset + uint64(read);
                }
                return read;
            },
            size);
        if (status == B_OK)
            status = unpacker.Unpack(reader, progress);
        if (status != B_OK) {
            std::string why =
                !unpacker.ErrorText().empty() ? unpacker.ErrorText() : "it " + reader.ErrorText();
            fprintf(stderr, "Could not unpack archive resource %d: %s\n", static_cast<int>(id),
                    why.c_str());
            return false;
        }
        if (files != nullptr) {
            files->Final();
            for (const auto& [entry, digest] : files->Marks()) {
                std::string below = entry;
                while (!below.empty() && below.back() == '/')
                    below.pop_back();
                if (below == name)
                    fFileDigests.emplace_back("", digest);
                else if (below.compare(0, name.size() + 1, name + "/") == 0)
                    fFileDigests.emplace_back(below.substr(name.size()), digest);
            }
        }
        moving = folder.ChildPath(name.c_str());
        if (!TreeOps::Exists(moving)) {
            fprintf(stderr, "Archive resource %d holds no entry named %s\n", static_cast<int>(id),
                    name.c_str());
            return false;
        }
    } else {
        moving = folder.ChildPath(kRawArchiveName);
        if (!_WriteRaw(id, size, moving.c_str(), hash.get()))
            return false;
        hashed = size;
    }
    if (expected != nullptr && (trusted ? !fUnchanged() : !finishHash())) {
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
    Libmimeset(destination);
    return true;
}

bool LibAppResource::ReadArchiveDirectory(int32 id, ZipDirectory* directory)
{
    const char* name = nullptr;
    size_t size = 0;
    if (directory == nullptr || !GetResourceInfo(config::kArchiveResourceType, id, &name, &size))
        return false;
    status_t status = directory->Read(
        [this, id](uint64 offset, void* buffer, size_t count) {
            return ReadResource(config::kArchiveResourceType, id, buffer, off_t(offset), count);
        },
        size);
    return status == B_OK && directory->Known();
}

bool LibAppResource::_WriteRaw(int32 id, size_t size, const char* path, BackgroundSha256* hash)
{
    BFile file;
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
        if (count <= 0 || !WriteAll(file, buffer.data(), static_cast<size_t>(count))) {
            fprintf(stderr, "Could not copy archive resource %d to %s\n", static_cast<int>(id),
                    path);
            return false;
        }
        if (hash != nullptr)
            hash->Update(buffer.data(), size_t(count));
        offset += count;
    }
    return true;
}

bool LibAppResource::AddEntry(const char* source, const int32& id, const char* name)
{
    LibTempFolder folder("zip");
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
    if (archive.GetSize(&size) != B_OK || size <= 0 ||
        static_cast<uint64>(size) > BResources::kMaxResourceSize) {
        fprintf(stderr, "%s failed\n", archivePath.c_str());
        return false;
    }

    RemoveResource(config::kArchiveResourceType, id);
    std::vector<uint8> buffer(kAddChunk);
    for (off_t offset = 0; offset < size; offset += kAddChunk) {
        StopContext::Checkpoint();
        size_t chunk = static_cast<size_t>(std::min<off_t>(kAddChunk, size - offset));
        status_t status = B_IO_ERROR;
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
    if (!GetResourceInfo(config::kConfigResourceType, id, nullptr, &size) || size == 0 ||
        size > kMaxStringSize)
        return nullptr;
    std::unique_ptr<char[]> text(new char[size + 1]);
    size_t done = 0;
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
    if (!GetResourceInfo(type, id, &namePointer, &size))
        return true;
    const std::string name = namePointer != nullptr ? namePointer : "";
    std::vector<uint8> buffer(std::min<size_t>(size, kExtractChunk));
    size_t offset = 0;
    do {
        StopContext::Checkpoint();
        size_t chunk = std::min(buffer.size(), size - offset);
        ssize_t count =
            chunk > 0 ? ReadResource(type, id, buffer.data(), static_cast<off_t>(offset), chunk)
                      : 0;
        status_t status = B_IO_ERROR;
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
