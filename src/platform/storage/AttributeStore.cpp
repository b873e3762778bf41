/*
 * Keeps attributes for nodes in one record file per device and inode under Folder(), each read and
 * written whole. A public call builds the record name from st, reads the record with ReadRecord
 * and edits the attribute list. It then stamps a link's identity with StampIdentity and writes
 * back with WriteRecord, which fills a temporary file and renames it into place. Changes hold
 * StoreLock, which takes sStoreLock plus an exclusive Lock on the folder's .lock file; Read and
 * Under take only sStoreLock. Identity entries are stripped before any list leaves the store, and
 * the lock file and folder go once the last record is removed.
 */
#include "AttributeStore.h"

#include "CreateDirectory.h"
#include "FolderRoots.h"
#include "SystemCalls.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{

// Written first in every record and checked by ReadRecord. The version must match kVersion
// exactly, so a record of any other version reads as damaged.
constexpr char kMagic[4] = {'V', 'Q', 'A', 'T'};
constexpr uint32 kVersion = 1;

// Read and Under take only this mutex; changes take it inside StoreLock together with the lock
// file.
std::mutex sStoreLock;

// The link identity kept with a symbolic link's record.
constexpr const char* kLinkTarget = "link:target";
constexpr const char* kLinkChanged = "link:changed";

// Only internal attributes with these two names count as identity; a user attribute with the same
// name is kept.
bool IsIdentity(const AttributeStore::Attribute& attribute)
{
    return attribute.internal && (attribute.name == kLinkTarget || attribute.name == kLinkChanged);
}

std::vector<uint8> Bytes(const std::string& text)
{
    return std::vector<uint8>(text.begin(), text.end());
}

// The identity of the link at path as it is now; false when it is no link.
bool LinkIdentity(const struct stat& st, const std::string& path, std::vector<uint8>* target,
                  std::vector<uint8>* changed)
{
    // Nodes other than links carry no identity, so their records match on device, inode and path
    // alone.
    if (!S_ISLNK(st.st_mode))
        return false;
    std::string linked;
    SystemCalls::ReadLink(path.c_str(), &linked);
    target->assign(linked.begin(), linked.end());
    *changed = Bytes(std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec));
    return true;
}

// Whether a record read for the node still belongs to it: a link's identity must match
// when the record holds one.
bool IdentityMatches(const struct stat& st, const std::string& path,
                     const std::vector<AttributeStore::Attribute>& attributes)
{
    std::vector<uint8> target, changed;
    // Non-links always match. For a link, only the identity entries present in the record are
    // compared, so a record holding neither entry still matches.
    if (!LinkIdentity(st, path, &target, &changed))
        return true;
    for (const auto& attribute : attributes) {
        if (!attribute.internal)
            continue;
        if (attribute.name == kLinkTarget && attribute.data != target)
            return false;
        if (attribute.name == kLinkChanged && attribute.data != changed)
            return false;
    }
    return true;
}

void StripIdentity(std::vector<AttributeStore::Attribute>* attributes)
{
    std::erase_if(*attributes, IsIdentity);
}

// Replaces the identity in attributes by the node's present one (links only).
void StampIdentity(const struct stat& st, const std::string& path,
                   std::vector<AttributeStore::Attribute>* attributes)
{
    StripIdentity(attributes);
    std::vector<uint8> target, changed;
    // An empty list gets no identity, so it stays empty and its record can be deleted; a non-link
    // gets none either.
    if (attributes->empty() || !LinkIdentity(st, path, &target, &changed))
        return;
    attributes->push_back({kLinkTarget, true, 0, target});
    attributes->push_back({kLinkChanged, true, 0, changed});
}

// lstat of path, for the identity of a node known only by its record.
bool CurrentStat(const std::string& path, struct stat* st)
{
    return SystemCalls::GetLinkStat(path.c_str(), st) == B_OK;
}

std::string RecordName(const struct stat& st)
{
    char name[64];
    // Device and inode are written in hexadecimal: device 0x803 and inode 0x1a2b give "803-1a2b".
    // Under parses names back with the same pattern.
    snprintf(name, sizeof(name), "%llx-%llx", (unsigned long long)st.st_dev,
             (unsigned long long)st.st_ino);
    return name;
}

void PutUInt32(std::vector<uint8>& out, uint32 value)
{
    // Little-endian: 0x01020304 is pushed as 04 03 02 01.
    for (int i = 0; i < 4; i++)
        out.push_back(uint8(value >> (8 * i)));
}

// Reads fields in order from a byte vector it does not own. Each read first checks how many bytes
// are left and leaves fPos unmoved on failure, so a truncated record fails instead of reading past
// the end.
class Reader
{
public:
    Reader(const std::vector<uint8>& bytes) : fBytes(bytes) {}
    bool UInt32(uint32* value)
    {
        if (fBytes.size() - fPos < 4)
            return false;
        *value = 0;
        for (int i = 0; i < 4; i++)
            *value |= uint32(fBytes[fPos + i]) << (8 * i);
        fPos += 4;
        return true;
    }
    bool UInt8(uint8* value)
    {
        if (fPos >= fBytes.size())
            return false;
        *value = fBytes[fPos++];
        return true;
    }
    bool Bytes(size_t length, std::vector<uint8>* out)
    {
        if (fBytes.size() - fPos < length)
            return false;
        out->assign(fBytes.begin() + fPos, fBytes.begin() + fPos + length);
        fPos += length;
        return true;
    }
    bool Text(size_t length, std::string* out)
    {
        if (fBytes.size() - fPos < length)
            return false;
        out->assign(reinterpret_cast<const char*>(fBytes.data()) + fPos, length);
        fPos += length;
        return true;
    }

private:
    // A reference, so the vector must outlive the Reader.
    const std::vector<uint8>& fBytes;
    size_t fPos = 0;
};

// Reads a record file; B_ENTRY_NOT_FOUND when there is none, B_BAD_DATA when it is
// malformed.
status_t ReadRecord(const std::string& file, std::string* path,
                    std::vector<AttributeStore::Attribute>* attributes)
{
    FileDescriptor fd;
    // O_NOFOLLOW keeps a symbolic link at the record name from being followed.
    status_t status = SystemCalls::Open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, &fd);
    if (status != B_OK)
        return status;
    struct stat st;
    // Anything other than a regular file, or a file over kMaxRecordSize, is reported as damaged
    // before any memory is allocated for it.
    if (SystemCalls::GetFileStat(fd.Get(), &st) != B_OK || !S_ISREG(st.st_mode) ||
        size_t(st.st_size) > AttributeStore::kMaxRecordSize)
        return B_BAD_DATA;
    std::vector<uint8> bytes(size_t(st.st_size));
    // A read cut short leaves a record too short to parse, which is reported as damaged.
    size_t done = 0;
    SystemCalls::ReadFull(fd.Get(), bytes.data(), bytes.size(), &done);
    fd.Close();
    // Only the bytes actually read are parsed.
    bytes.resize(done);
    Reader reader(bytes);
    std::string magic;
    uint32 version = 0, pathLength = 0, count = 0;
    // Header order: magic, version, the stored path, then the attribute count. *path is already
    // assigned when a later header field fails.
    if (!reader.Text(4, &magic) || memcmp(magic.data(), kMagic, 4) != 0 ||
        !reader.UInt32(&version) || version != kVersion || !reader.UInt32(&pathLength) ||
        !reader.Text(pathLength, path) || !reader.UInt32(&count))
        return B_BAD_DATA;
    attributes->clear();
    // count has no bound of its own, but each attribute needs at least 13 bytes (1+4+4+4), so an
    // inflated count runs out of bytes and fails.
    for (uint32 i = 0; i < count; i++) {
        AttributeStore::Attribute attribute;
        uint8 kind = 0;
        uint32 nameLength = 0, dataLength = 0;
        // kind may only be 0 or 1. A value over kMaxValueSize fails even when its bytes are
        // present.
        if (!reader.UInt8(&kind) || kind > 1 || !reader.UInt32(&nameLength) ||
            !reader.Text(nameLength, &attribute.name) || !reader.UInt32(&attribute.type) ||
            !reader.UInt32(&dataLength) || dataLength > AttributeStore::kMaxValueSize ||
            !reader.Bytes(dataLength, &attribute.data))
            return B_BAD_DATA;
        attribute.internal = kind == 1;
        attributes->push_back(std::move(attribute));
    }
    return B_OK;
}

status_t WriteRecord(const std::string& folder, const std::string& file, const std::string& path,
                     const std::vector<AttributeStore::Attribute>& attributes)
{
    // Fields are built in exactly the order ReadRecord expects.
    std::vector<uint8> bytes(kMagic, kMagic + 4);
    PutUInt32(bytes, kVersion);
    PutUInt32(bytes, uint32(path.size()));
    bytes.insert(bytes.end(), path.begin(), path.end());
    PutUInt32(bytes, uint32(attributes.size()));
    for (const auto& attribute : attributes) {
        bytes.push_back(attribute.internal ? 1 : 0);
        PutUInt32(bytes, uint32(attribute.name.size()));
        bytes.insert(bytes.end(), attribute.name.begin(), attribute.name.end());
        PutUInt32(bytes, attribute.type);
        PutUInt32(bytes, uint32(attribute.data.size()));
        bytes.insert(bytes.end(), attribute.data.begin(), attribute.data.end());
    }
    // An oversized record is refused before anything touches the disk, so the old record stays.
    if (bytes.size() > AttributeStore::kMaxRecordSize)
        return B_DEVICE_FULL;
    // The temporary name carries the process id and the record name, e.g. ".new-4321-803-1a2b".
    // Its leading dot keeps it out of Under.
    std::string temp = folder + "/.new-" + std::to_string(SystemCalls::ProcessId()) + "-" +
                       file.substr(file.rfind('/') + 1);
    FileDescriptor fd;
    status_t status = SystemCalls::Open(
        temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, &fd, 0644);
    if (status != B_OK)
        return status;
    status = SystemCalls::WriteFull(fd.Get(), bytes.data(), bytes.size());
    if (status != B_OK) {
        fd.Close();
        SystemCalls::Unlink(temp.c_str());
        return status;
    }
    // The data is synced before the rename, so the record name never points at partly written
    // bytes.
    if (SystemCalls::Sync(fd.Get()) != B_OK || fd.Close() != B_OK) {
        // When Sync failed, the short circuit skipped the first Close, so the descriptor is closed
        // here.
        fd.Close();
        SystemCalls::Unlink(temp.c_str());
        return B_IO_ERROR;
    }
    // The rename replaces the old record in one step, so ReadRecord sees either the old record or
    // the new one.
    status = SystemCalls::Rename(temp.c_str(), file.c_str());
    if (status != B_OK) {
        SystemCalls::Unlink(temp.c_str());
        return status;
    }
    return B_OK;
}

// Holds the in-process lock and the store's advisory lock file. The lock file goes with
// the last record (LetGoWhenEmpty), so a process that got the lock of a file since
// removed takes the lock anew on the file that stands there now.
class StoreLock
{
public:
    // fGuard is declared first, so it is taken before the file lock and released after it. The
    // constructor returns holding only the mutex, with fFile invalid, when the folder or the lock
    // file cannot be made or opened.
    StoreLock(const std::string& folder, bool create) : fGuard(sStoreLock), fFolder(folder)
    {
        const std::string path = folder + "/.lock";
        // Each round locks whatever file was opened, then checks that it is still the file
        // standing at the path. If LetGoWhenEmpty in another process removed it meanwhile, the
        // next round opens the new one. After 100 rounds the constructor gives up without the file
        // lock.
        for (int attempt = 0; attempt < 100; attempt++) {
            // With create set, the folder is made again each round, since LetGoWhenEmpty may have
            // removed it.
            if (create && create_directory(folder.c_str(), 0755) != B_OK)
                return;
            FileDescriptor file;
            if (SystemCalls::Open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, &file,
                                  0644) != B_OK)
                return;
            // Waits again whenever a signal interrupts the wait.
            while (SystemCalls::Lock(file.Get(), LOCK_EX) == B_INTERRUPTED) {
            }
            struct stat held, standing;
            // Matching device and inode for the locked descriptor and the path mean the lock is on
            // the file that stands there now.
            if (SystemCalls::GetFileStat(file.Get(), &held) == B_OK &&
                SystemCalls::GetLinkStat(path.c_str(), &standing) == B_OK &&
                held.st_dev == standing.st_dev && held.st_ino == standing.st_ino) {
                fFile = std::move(file);
                return;
            }
        }
    }

    // Removes the lock file, and the store folder, when no record is left.
    void LetGoWhenEmpty()
    {
        // Without the file lock, nothing is removed.
        if (!fFile.IsValid())
            return;
        std::vector<std::string> names;
        // At most two names are listed. Any name other than .lock, a temporary .new- file
        // included, keeps the folder.
        if (SystemCalls::ListSomeOfFolder(fFolder.c_str(), 2, &names) != B_OK)
            return;
        for (const std::string& name : names) {
            if (name != ".lock")
                return;
        }
        // The file is removed while the lock is still held, so a waiter that then locks the old
        // file finds it gone and retries in StoreLock.
        SystemCalls::Unlink((fFolder + "/.lock").c_str());
        SystemCalls::RemoveFolder(fFolder.c_str());
    }

private:
    std::lock_guard<std::mutex> fGuard;
    std::string fFolder;
    FileDescriptor fFile; // closing it releases the lock
};

} // namespace

std::string AttributeStore::Folder()
{
    return PlatformDataFolder() + "/attributes";
}

status_t AttributeStore::Read(const struct stat& st, const std::string& path,
                              std::vector<Attribute>* attributes)
{
    if (attributes == nullptr)
        return B_BAD_VALUE;
    attributes->clear();
    std::string folder = Folder();
    std::string recordPath;
    std::vector<Attribute> stored;
    // Only the mutex is taken; WriteRecord's rename keeps readers from seeing a half-written
    // record.
    std::lock_guard<std::mutex> guard(sStoreLock);
    status_t status = ReadRecord(folder + "/" + RecordName(st), &recordPath, &stored);
    // No record means no attributes, not an error.
    if (status == B_ENTRY_NOT_FOUND)
        return B_OK;
    if (status != B_OK)
        return status;
    // A record of another path, or of a link since replaced, is a reused inode's.
    if (recordPath == path && IdentityMatches(st, path, stored)) {
        // Callers get the attributes without the link identity entries.
        StripIdentity(&stored);
        *attributes = std::move(stored);
    }
    return B_OK;
}

status_t AttributeStore::Write(const struct stat& st, const std::string& path,
                               const std::vector<Attribute>& attributes)
{
    std::string folder = Folder();
    // An empty list deletes the record. With no record there is nothing to do, so no folder or
    // lock is made.
    if (attributes.empty()) {
        std::string file = folder + "/" + RecordName(st);
        if (SystemCalls::Access(file.c_str(), F_OK) != B_OK)
            return B_OK;
        // Without create, the lock does not make the folder again.
        StoreLock lock(folder, false);
        status_t status = SystemCalls::Unlink(file.c_str());
        lock.LetGoWhenEmpty();
        // A record removed meanwhile by another writer counts as done.
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    status_t status = create_directory(folder.c_str(), 0755);
    if (status != B_OK)
        return status;
    StoreLock lock(folder, true);
    std::vector<Attribute> stamped = attributes;
    // Any identity entries the caller passed are replaced by the link's present ones.
    StampIdentity(st, path, &stamped);
    return WriteRecord(folder, folder + "/" + RecordName(st), path, stamped);
}

status_t AttributeStore::Put(const struct stat& st, const std::string& path,
                             const std::string& name, bool internal, type_code type,
                             const std::vector<uint8>* data)
{
    // The size is checked before any disk work.
    if (data != nullptr && data->size() > kMaxValueSize)
        return B_BAD_VALUE;
    std::string folder = Folder();
    std::string file = folder + "/" + RecordName(st);
    // Setting a value makes the folder. Removing one needs an existing record, and returns
    // B_ENTRY_NOT_FOUND without locking when there is none.
    if (data != nullptr) {
        status_t status = create_directory(folder.c_str(), 0755);
        if (status != B_OK)
            return status;
    } else if (SystemCalls::Access(file.c_str(), F_OK) != B_OK) {
        return B_ENTRY_NOT_FOUND;
    }
    StoreLock lock(folder, data != nullptr);
    std::string recordPath;
    std::vector<Attribute> attributes;
    status_t status = ReadRecord(file, &recordPath, &attributes);
    // No record, a damaged one or a reused inode's: start afresh.
    if (status != B_OK || recordPath != path || !IdentityMatches(st, path, attributes))
        attributes.clear();
    // Identity is stripped so the search and the emptiness check see only real attributes;
    // StampIdentity adds it back.
    StripIdentity(&attributes);
    bool found = false;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        // An attribute is keyed by name and kind together, so a user attribute and an internal one
        // may share a name.
        if (it->name == name && it->internal == internal) {
            found = true;
            if (data == nullptr)
                attributes.erase(it);
            else {
                it->type = type;
                it->data = *data;
            }
            break;
        }
    }
    // Removing an absent attribute reports B_ENTRY_NOT_FOUND and writes nothing.
    if (data == nullptr && !found)
        return B_ENTRY_NOT_FOUND;
    if (!found)
        attributes.push_back(Attribute{name, internal, type, *data});
    // Removing the last attribute deletes the record file instead of writing an empty one.
    if (attributes.empty()) {
        status = SystemCalls::Unlink(file.c_str());
        lock.LetGoWhenEmpty();
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    StampIdentity(st, path, &attributes);
    return WriteRecord(folder, file, path, attributes);
}

status_t AttributeStore::Rename(const struct stat& st, const std::string& oldPath,
                                const std::string& newPath)
{
    std::string folder = Folder();
    std::string file = folder + "/" + RecordName(st);
    // Without a record there is nothing to move.
    if (SystemCalls::Access(file.c_str(), F_OK) != B_OK)
        return B_OK;
    StoreLock lock(folder, false);
    std::string recordPath;
    std::vector<Attribute> attributes;
    status_t status = ReadRecord(file, &recordPath, &attributes);
    // A damaged record returns its error; a record of another path is left untouched and B_OK is
    // returned.
    if (status != B_OK || recordPath != oldPath)
        return status;
    // The move itself changed a link's change time: the identity is taken anew.
    struct stat now;
    // Falls back to the caller's st when newPath cannot be stat'ed.
    StampIdentity(CurrentStat(newPath, &now) ? now : st, newPath, &attributes);
    return WriteRecord(folder, file, newPath, attributes);
}

status_t AttributeStore::Remove(const struct stat& st, const std::string& path)
{
    std::string folder = Folder();
    std::string file = folder + "/" + RecordName(st);
    if (SystemCalls::Access(file.c_str(), F_OK) != B_OK)
        return B_OK;
    StoreLock lock(folder, false);
    std::string recordPath;
    std::vector<Attribute> attributes;
    status_t status = ReadRecord(file, &recordPath, &attributes);
    // A record naming another path belongs to whatever now has this inode, so it is kept; a
    // damaged record falls through and is removed.
    if (status == B_OK && recordPath != path)
        return B_OK;
    status = SystemCalls::Unlink(file.c_str());
    lock.LetGoWhenEmpty();
    return status;
}

std::vector<AttributeStore::Record> AttributeStore::Under(const std::string& root)
{
    std::vector<Record> records;
    std::string folder = Folder();
    // An empty root matches nothing.
    if (root.empty())
        return records;
    std::vector<std::string> names;
    if (SystemCalls::ListFolder(folder.c_str(), &names) != B_OK)
        return records;
    // The trailing slash keeps root /a from matching /ab: only /a itself and paths under /a/
    // count.
    std::string prefix = root == "/" ? "/" : root + "/";
    std::lock_guard<std::mutex> guard(sStoreLock);
    for (const std::string& name : names) {
        // Skips .lock and the .new- temporary files.
        if (name[0] == '.')
            continue;
        unsigned long long device = 0, inode = 0;
        char rest = 0;
        // %c must stay unmatched: a name with anything after the inode, such as "803-1a2bx",
        // yields 3 and is skipped.
        if (sscanf(name.c_str(), "%llx-%llx%c", &device, &inode, &rest) != 2)
            continue;
        Record record;
        if (ReadRecord(folder + "/" + name, &record.path, &record.attributes) != B_OK)
            continue;
        if (record.path != root && record.path.compare(0, prefix.size(), prefix) != 0)
            continue;
        record.device = dev_t(device);
        record.inode = ino_t(inode);
        // Records leave without their identity entries, as Read's do.
        StripIdentity(&record.attributes);
        records.push_back(std::move(record));
    }
    return records;
}

status_t AttributeStore::Forget(const Record& record)
{
    // Remove uses only device and inode from st, to build the record name.
    struct stat st = {};
    st.st_dev = record.device;
    st.st_ino = record.inode;
    return Remove(st, record.path);
}
