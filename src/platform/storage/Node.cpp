/*
 * Implements BNode over the host file system. A node is a normalized path, optionally with an
 * adopted descriptor that stat and attribute calls then go through; without one, the link variants
 * act on the path without following a final symlink. Each attribute is kept as an extended
 * attribute with a prefixed, escaped key and a 4-byte little-endian type code before its data.
 * AttributeStore, keyed by the node's stat, holds values the file system will not take.
 * ReadRawAttr, WriteRawAttr and RemoveRawAttr carry every attribute call; the public calls check
 * names and turn byte ranges into whole-value reads and writes. The name listing is cached in
 * fAttrNames and marked stale by writes and removes. Creation time is an internal attribute with
 * system and stat fallbacks.
 */
#include "Node.h"

#include "AttributeStore.h"
#include "Entry.h"
#include "Path.h"
#include "SystemCalls.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cstring>

namespace
{

// User and internal names get different prefixes. RewindAttrs lists only the user prefix, so
// internal values such as the creation time never appear among attribute names.
constexpr const char* kUserPrefix = "user.haiku.";
constexpr const char* kInternalPrefix = "user.velquor.";
constexpr const char* kCreationTimeName = "crtime";
// Bounds the whole extended attribute value, including its 4-byte type header.
constexpr size_t kMaxXattrValue = 65536;

// '/' becomes "%\" and '%' becomes "%%", so decoding is unambiguous. Example: "a/b%" becomes the
// prefix followed by "a%\b%%".
std::string EncodeName(const std::string& name, bool internal)
{
    std::string result = internal ? kInternalPrefix : kUserPrefix;
    for (char c : name) {
        if (c == '/')
            result += "%\\";
        else if (c == '%')
            result += "%%";
        else
            result += c;
    }
    return result;
}

// Takes the key without its prefix. A '%' followed by anything other than '\' or '%' is kept as it
// stands.
std::string DecodeName(const std::string& encoded)
{
    std::string result;
    for (size_t i = 0; i < encoded.size(); i++) {
        if (encoded[i] == '%' && i + 1 < encoded.size() &&
            (encoded[i + 1] == '\\' || encoded[i + 1] == '%')) {
            result += encoded[i + 1] == '\\' ? '/' : '%';
            i++;
        } else {
            result += encoded[i];
        }
    }
    return result;
}

bool ValidName(const char* name)
{
    // A null or empty name is rejected, and the length must stay below B_ATTR_NAME_LENGTH.
    return name != nullptr && name[0] != '\0' && strlen(name) < B_ATTR_NAME_LENGTH;
}

// Errors after which the value goes to the fallback store instead: the file system keeps
// no such value, or none on a node of this kind.
bool NeedsFallback(status_t error, const struct stat& st)
{
    if (error == B_UNSUPPORTED || error == B_DEVICE_FULL)
        return true;
    // On a regular file or folder, B_NOT_ALLOWED is returned to the caller rather than redirected
    // to the store.
    return error == B_NOT_ALLOWED && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Fixes the header's byte order whatever the host's: 0x01020304 is stored as 04 03 02 01, and
// GetLE32 reads it back the same way.
void PutLE32(uint8* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out[i] = uint8(value >> (8 * i));
}

uint32 GetLE32(const uint8* in)
{
    return uint32(in[0]) | uint32(in[1]) << 8 | uint32(in[2]) << 16 | uint32(in[3]) << 24;
}

} // namespace

BNode::BNode() = default;

BNode::BNode(const char* path)
{
    SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
    SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
    SetTo(entry);
}

BNode::~BNode()
{
    BNode::Unset();
}

// The source is left in B_NO_INIT, so its later calls fail with B_NO_INIT instead of acting on
// moved-from members.
BNode::BNode(BNode&& other) noexcept
    : fPath(std::move(other.fPath)), fFile(std::move(other.fFile)), fStatus(other.fStatus),
      fAttrNames(std::move(other.fAttrNames)), fAttrCursor(other.fAttrCursor),
      fAttrsListed(other.fAttrsListed)
{
    other.fStatus = B_NO_INIT;
}

BNode& BNode::operator=(BNode&& other) noexcept
{
    if (this != &other) {
        fPath = std::move(other.fPath);
        fFile = std::move(other.fFile);
        fStatus = other.fStatus;
        fAttrNames = std::move(other.fAttrNames);
        fAttrCursor = other.fAttrCursor;
        fAttrsListed = other.fAttrsListed;
        other.fStatus = B_NO_INIT;
    }
    return *this;
}

// The path is normalized as text and checked with a non-following stat, but no descriptor is
// opened. Later calls use the path, so they see whatever node it names at that moment. A failed
// stat is returned and also kept as the init status.
status_t BNode::SetTo(const char* path)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    std::string normal = BPath::Normalize(path);
    struct stat st;
    status_t status = SystemCalls::GetLinkStat(normal.c_str(), &st);
    if (status != B_OK)
        return fStatus = status;
    fPath = std::move(normal);
    return fStatus = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
    Unset();
    if (ref == nullptr)
        return fStatus = B_BAD_VALUE;
    std::string path = ref->Path();
    // A ref whose path is empty is reported as missing rather than as a bad value.
    if (path.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    return SetTo(path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
    Unset();
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetTo(entry->PathText().c_str());
}

// Also resets the attribute listing and its cursor, so a reused object lists its new node afresh.
void BNode::Unset()
{
    fFile.Close();
    fPath.clear();
    fStatus = B_NO_INIT;
    fAttrNames.clear();
    fAttrCursor = 0;
    fAttrsListed = false;
}

// The object takes ownership of the descriptor. Stat and attribute calls then go through it, while
// the fallback store still uses path.
status_t BNode::AdoptDescriptor(FileDescriptor file, const std::string& path)
{
    Unset();
    fFile = std::move(file);
    fPath = path;
    return fStatus = B_OK;
}

status_t BNode::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Without a descriptor the stat does not follow links, so a node set to a symlink reports the
    // link itself.
    return fFile.IsValid() ? SystemCalls::GetFileStat(fFile.Get(), st)
                           : SystemCalls::GetLinkStat(fPath.c_str(), st);
}

status_t BNode::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status == B_OK)
        *size = st.st_size;
    return status;
}

status_t BNode::ReadRawAttr(const std::string& name, bool internal, type_code* type,
                            std::vector<uint8>* data) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string key = EncodeName(name, internal);
    std::vector<uint8> value;
    status_t error = fFile.IsValid()
                         ? SystemCalls::GetAttribute(fFile.Get(), key.c_str(), &value)
                         : SystemCalls::GetLinkAttribute(fPath.c_str(), key.c_str(), &value);
    // A stored value shorter than the 4-byte type header counts as B_BAD_DATA rather than as
    // missing.
    if (error == B_OK) {
        if (value.size() < 4)
            return B_BAD_DATA;
        *type = GetLE32(value.data());
        data->assign(value.begin() + 4, value.end());
        return B_OK;
    }
    // The store is consulted only when the extended attribute is missing, unsupported or refused;
    // other errors are returned as they are. In the store, the name and the internal flag must
    // both match.
    if (error != B_ENTRY_NOT_FOUND && error != B_UNSUPPORTED && error != B_NOT_ALLOWED)
        return error;
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    std::vector<AttributeStore::Attribute> stored;
    status = AttributeStore::Read(st, fPath, &stored);
    if (status != B_OK)
        return status;
    for (auto& attribute : stored) {
        if (attribute.name == name && attribute.internal == internal) {
            *type = attribute.type;
            *data = std::move(attribute.data);
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

status_t BNode::WriteRawAttr(const std::string& name, bool internal, type_code type,
                             const std::vector<uint8>& data)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    std::string key = EncodeName(name, internal);
    status_t error = B_UNSUPPORTED; // too large for an extended attribute
    // Values above the size bound, or keys over 255 bytes, skip the extended attribute: error
    // stays B_UNSUPPORTED and the value goes to the store. Example: a 70000-byte value is stored
    // there.
    if (data.size() + 4 <= kMaxXattrValue && key.size() <= 255) {
        std::vector<uint8> value(4 + data.size());
        PutLE32(value.data(), type);
        std::copy(data.begin(), data.end(), value.begin() + 4);
        error = fFile.IsValid() ? SystemCalls::SetAttribute(fFile.Get(), key.c_str(), value.data(),
                                                            value.size())
                                : SystemCalls::SetLinkAttribute(fPath.c_str(), key.c_str(),
                                                                value.data(), value.size());
        if (error == B_OK) {
            // A value kept earlier in the fallback store must not linger.
            AttributeStore::Put(st, fPath, name, internal, 0, nullptr);
            return B_OK;
        }
    }
    // Errors that do not call for the fallback are returned after PlainStatus converts them.
    if (!NeedsFallback(error, st))
        return SystemCalls::PlainStatus(error);
    status = AttributeStore::Put(st, fPath, name, internal, type, &data);
    if (status != B_OK)
        return status;
    // An older value kept as an extended attribute would shadow the stored one.
    if (fFile.IsValid())
        SystemCalls::RemoveAttribute(fFile.Get(), key.c_str());
    else
        SystemCalls::RemoveLinkAttribute(fPath.c_str(), key.c_str());
    return B_OK;
}

status_t BNode::RemoveRawAttr(const std::string& name, bool internal)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string key = EncodeName(name, internal);
    status_t removed = fFile.IsValid()
                           ? SystemCalls::RemoveAttribute(fFile.Get(), key.c_str())
                           : SystemCalls::RemoveLinkAttribute(fPath.c_str(), key.c_str());
    // Both places are cleared. The result is B_OK if either removal succeeded. Missing-kind errors
    // from both map to B_ENTRY_NOT_FOUND; any other extended attribute error is returned. A stat
    // failure is returned even when the extended attribute was already removed.
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    status_t stored = AttributeStore::Put(st, fPath, name, internal, 0, nullptr);
    if (removed == B_OK || stored == B_OK)
        return B_OK;
    if (removed == B_ENTRY_NOT_FOUND || removed == B_UNSUPPORTED || removed == B_NOT_ALLOWED)
        return B_ENTRY_NOT_FOUND;
    return removed;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length)
{
    if (!ValidName(name) || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Compared in uint64, so a huge length cannot wrap past the limit.
    if (uint64(offset) + length > AttributeStore::kMaxValueSize)
        return B_BAD_VALUE;
    std::vector<uint8> data;
    // An offset of 0 replaces the whole value, and only a positive offset patches the old one.
    // Example: a 10-byte value written with 3 bytes at offset 8 becomes 11 bytes; written at
    // offset 0 it becomes 3 bytes. A gap past the old end is zero-filled, and the new type
    // replaces the old.
    if (offset > 0) {
        type_code oldType = 0;
        status_t status = ReadRawAttr(name, false, &oldType, &data);
        if (status != B_OK && status != B_ENTRY_NOT_FOUND)
            return status;
    }
    if (data.size() < size_t(offset) + length)
        data.resize(size_t(offset) + length);
    if (length > 0)
        memcpy(data.data() + offset, buffer, length);
    status_t status = WriteRawAttr(name, false, type, data);
    // Marks the cached name list stale so the next GetNextAttrName lists again.
    fAttrsListed = false;
    return status == B_OK ? ssize_t(length) : status;
}

// The type argument is ignored. Example: for a 10-byte value, offset 8 and length 5 return 2
// bytes; an offset of 10 or more returns 0.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
                        size_t length) const
{
    if (!ValidName(name) || offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    type_code stored = 0;
    std::vector<uint8> data;
    status_t status = ReadRawAttr(name, false, &stored, &data);
    if (status != B_OK)
        return status;
    if (uint64(offset) >= data.size())
        return 0;
    size_t count = std::min(length, data.size() - size_t(offset));
    if (count > 0)
        memcpy(buffer, data.data() + offset, count);
    return ssize_t(count);
}

status_t BNode::ReadAttrData(const char* name, type_code* type, std::vector<uint8>* data) const
{
    if (!ValidName(name) || type == nullptr || data == nullptr)
        return B_BAD_VALUE;
    return ReadRawAttr(name, false, type, data);
}

status_t BNode::RemoveAttr(const char* name)
{
    if (!ValidName(name))
        return B_BAD_VALUE;
    fAttrsListed = false;
    return RemoveRawAttr(name, false);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
    if (!ValidName(name) || info == nullptr)
        return B_BAD_VALUE;
    type_code type = 0;
    std::vector<uint8> data;
    // The whole value is read just to learn its size.
    status_t status = ReadRawAttr(name, false, &type, &data);
    if (status != B_OK)
        return status;
    info->type = type;
    info->size = off_t(data.size());
    return B_OK;
}

status_t BNode::RewindAttrs()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    fAttrNames.clear();
    fAttrCursor = 0;
    fAttrsListed = true;
    std::vector<std::string> keys;
    // Unsupported or refused listing still goes on to the store; any other listing error is
    // returned with the list left empty.
    status_t listed = fFile.IsValid() ? SystemCalls::ListAttributes(fFile.Get(), &keys)
                                      : SystemCalls::ListLinkAttributes(fPath.c_str(), &keys);
    if (listed != B_OK && listed != B_UNSUPPORTED && listed != B_NOT_ALLOWED)
        return listed;
    const size_t prefixLength = strlen(kUserPrefix);
    for (const std::string& key : keys) {
        // Only keys with the user prefix and a non-empty name are decoded. Store names follow,
        // minus internal ones and names already seen, so a value present in both places is listed
        // once.
        if (key.compare(0, prefixLength, kUserPrefix) == 0 && key.size() > prefixLength)
            fAttrNames.push_back(DecodeName(key.substr(prefixLength)));
    }
    struct stat st;
    if (GetStat(&st) == B_OK) {
        std::vector<AttributeStore::Attribute> stored;
        if (AttributeStore::Read(st, fPath, &stored) == B_OK) {
            for (const auto& attribute : stored) {
                if (!attribute.internal && std::find(fAttrNames.begin(), fAttrNames.end(),
                                                     attribute.name) == fAttrNames.end())
                    fAttrNames.push_back(attribute.name);
            }
        }
    }
    return B_OK;
}

// Lists lazily, on the first call or after a write or remove. buffer must hold B_ATTR_NAME_LENGTH
// bytes; longer names are skipped. The end is reported as B_ENTRY_NOT_FOUND.
status_t BNode::GetNextAttrName(char* buffer)
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (!fAttrsListed) {
        status_t status = RewindAttrs();
        if (status != B_OK)
            return status;
    }
    while (fAttrCursor < fAttrNames.size()) {
        const std::string& name = fAttrNames[fAttrCursor++];
        if (name.size() < B_ATTR_NAME_LENGTH) {
            memcpy(buffer, name.c_str(), name.size() + 1);
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

status_t BNode::WriteAttrString(const char* name, const std::string* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // Written at offset 0 without a terminating NUL, so it replaces any longer old value.
    ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->data(), data->size());
    return written < 0 ? status_t(written) : B_OK;
}

status_t BNode::ReadAttrString(const char* name, std::string* result) const
{
    if (result == nullptr || !ValidName(name))
        return B_BAD_VALUE;
    type_code type = 0;
    std::vector<uint8> data;
    status_t status = ReadRawAttr(name, false, &type, &data);
    if (status != B_OK)
        return status;
    // The value stops at its first NUL, so values stored with or without a terminator read the
    // same.
    auto end = std::find(data.begin(), data.end(), uint8(0));
    result->assign(data.begin(), end);
    return B_OK;
}

std::string ExtendedAttributeName(const std::string& name)
{
    return EncodeName(name, false);
}

status_t BNode::GetCreationTime(time_t* ctime) const
{
    if (ctime == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    type_code type = 0;
    std::vector<uint8> data;
    // The first source is the internal attribute, used only when it holds exactly 8 little-endian
    // bytes. Next comes the system's creation time, through the descriptor with AT_EMPTY_PATH or
    // through the path without following links. Last is the earlier of mtime and ctime.
    if (ReadRawAttr(kCreationTimeName, true, &type, &data) == B_OK && data.size() == 8) {
        uint64 value = 0;
        for (int i = 0; i < 8; i++)
            value |= uint64(data[i]) << (8 * i);
        *ctime = time_t(int64(value));
        return B_OK;
    }
    time_t created = 0;
    status_t known =
        fFile.IsValid()
            ? SystemCalls::GetCreationTime(fFile.Get(), "", AT_EMPTY_PATH, &created)
            : SystemCalls::GetCreationTime(AT_FDCWD, fPath.c_str(), AT_SYMLINK_NOFOLLOW, &created);
    if (known == B_OK) {
        *ctime = created;
        return B_OK;
    }
    struct stat st;
    status_t status = GetStat(&st);
    if (status != B_OK)
        return status;
    *ctime = std::min(st.st_mtime, st.st_ctime);
    return B_OK;
}

status_t BNode::SetCreationTime(time_t ctime)
{
    std::vector<uint8> data(8);
    // Stored as 8 little-endian bytes of the int64 value, so times before 1970 round-trip. It is
    // kept under the internal prefix, so it stays out of listings.
    uint64 value = uint64(int64(ctime));
    for (int i = 0; i < 8; i++)
        data[i] = uint8(value >> (8 * i));
    return WriteRawAttr(kCreationTimeName, true, B_TIME_TYPE, data);
}

status_t BNode::GetModificationTime(time_t* mtime) const
{
    if (mtime == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status == B_OK)
        *mtime = st.st_mtime;
    return status;
}

status_t BNode::GetAccessTime(time_t* atime) const
{
    if (atime == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    if (status == B_OK)
        *atime = st.st_atime;
    return status;
}

namespace
{

status_t SetTimes(int fd, const std::string& path, const struct timespec times[2])
{
    // With a descriptor the times are set through it directly, and the store is not rewritten.
    if (fd >= 0)
        return SystemCalls::SetTimes(fd, times);
    // A link's stored attributes hold only while its change time does, which setting its
    // times moves: they are kept for the link as it is afterwards.
    struct stat st;
    std::vector<AttributeStore::Attribute> stored;
    // If the link cannot be stat-ed or its store read, there is nothing to carry over, and only
    // the times are set.
    if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK ||
        AttributeStore::Read(st, path, &stored) != B_OK)
        stored.clear();
    status_t status = SystemCalls::SetTimesAt(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (status == B_OK && !stored.empty() && SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK)
        status = AttributeStore::Write(st, path, stored);
    return status;
}

} // namespace

status_t BNode::SetModificationTime(time_t mtime)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // UTIME_OMIT leaves the access time unchanged; the new modification time has zero nanoseconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    return SetTimes(fFile.Get(), fPath, times);
}

status_t BNode::SetAccessTime(time_t atime)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct timespec times[2] = {{atime, 0}, {0, UTIME_OMIT}};
    return SetTimes(fFile.Get(), fPath, times);
}

// An entry's times are its node's; they are read here, where both are known.

status_t BEntry::GetModificationTime(time_t* mtime) const
{
    // A temporary node built from the entry supplies the time; if that node fails to initialize,
    // its init status is returned.
    BNode node(this);
    if (node.InitCheck() != B_OK)
        return node.InitCheck();
    return node.GetModificationTime(mtime);
}

status_t BEntry::GetCreationTime(time_t* ctime) const
{
    BNode node(this);
    if (node.InitCheck() != B_OK)
        return node.InitCheck();
    return node.GetCreationTime(ctime);
}
