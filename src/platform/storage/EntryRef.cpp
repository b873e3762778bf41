/*
 * Implements entry_ref with a little-endian flattened form and a process-wide map from (device,
 * folder inode) to folder path, guarded by one mutex. BEntry::GetRef fills the map. Refs built
 * from a device and inode, and refs unflattened from bytes, take their parentPath from it.
 */
#include "EntryRef.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{

std::mutex sRegistryLock;
std::map<std::pair<dev_t32, ino_t64>, std::string>& Registry()
{
    // A later registration for the same device and inode replaces the earlier path.
    static std::map<std::pair<dev_t32, ino_t64>, std::string> registry;
    return registry;
}

} // namespace

entry_ref::entry_ref(dev_t32 dev, ino_t64 dir, const char* leaf) : device(dev), directory(dir)
{
    set_name(leaf);
    // parentPath is empty when the folder has never been registered in this process.
    parentPath = LookupRefDirectory(dev, dir);
}

status_t entry_ref::set_name(const char* leaf)
{
    name = leaf != nullptr ? leaf : "";
    return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const
{
    return device == other.device && directory == other.directory && name == other.name;
}

std::string entry_ref::Path() const
{
    // A cached parentPath wins; otherwise the registry is asked, so a ref made before its folder
    // was registered can still resolve later. With parent "/x" and name "a" the result is "/x/a",
    // and an empty name gives the folder itself.
    std::string parent = parentPath.empty() ? LookupRefDirectory(device, directory) : parentPath;
    if (parent.empty())
        return std::string();
    if (name.empty())
        return parent;
    if (parent == "/")
        return "/" + name;
    return parent + "/" + name;
}

std::vector<uint8> entry_ref::Flatten() const
{
    // Bytes 0 to 3 hold the device and bytes 4 to 11 the inode, lowest byte first. A name "ab"
    // adds 3 bytes, for 15 in all.
    std::vector<uint8> bytes(12);
    uint32 dev = uint32(device);
    uint64 dir = uint64(directory);
    for (int i = 0; i < 4; i++)
        bytes[i] = uint8(dev >> (8 * i));
    for (int i = 0; i < 8; i++)
        bytes[4 + i] = uint8(dir >> (8 * i));
    if (!name.empty()) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    return bytes;
}

status_t entry_ref::Unflatten(const void* data, size_t size, entry_ref* out)
{
    if (data == nullptr || out == nullptr || size < 12)
        return B_BAD_VALUE;
    const uint8* bytes = static_cast<const uint8*>(data);
    uint32 dev = 0;
    uint64 dir = 0;
    for (int i = 0; i < 4; i++)
        dev |= uint32(bytes[i]) << (8 * i);
    for (int i = 0; i < 8; i++)
        dir |= uint64(bytes[4 + i]) << (8 * i);
    entry_ref ref;
    ref.device = dev_t32(dev);
    ref.directory = ino_t64(dir);
    // A name is read only past the 12 header bytes and not for device -1. It must end in a NUL
    // within the data, and bytes after that NUL are ignored.
    if (size > 12 && ref.device != -1) {
        const char* leaf = reinterpret_cast<const char*>(bytes + 12);
        size_t length = strnlen(leaf, size - 12);
        if (length == size - 12)
            return B_BAD_VALUE;
        ref.name.assign(leaf, length);
    }
    ref.parentPath = LookupRefDirectory(ref.device, ref.directory);
    *out = std::move(ref);
    return B_OK;
}

void RegisterRefDirectory(dev_t32 device, ino_t64 directory, const std::string& path)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    Registry()[{device, directory}] = path;
}

std::string LookupRefDirectory(dev_t32 device, ino_t64 directory)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    auto found = Registry().find({device, directory});
    return found != Registry().end() ? found->second : std::string();
}
