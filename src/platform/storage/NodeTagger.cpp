#include "NodeTagger.h"

#include "AttributeStore.h"
#include "Node.h"
#include "NodeInfo.h"
#include "SystemCalls.h"
#include "TypeConstants.h"
#include "TypeIdentifier.h"

namespace
{

// The extended attribute's value: the type code, little-endian, then the data.
std::vector<uint8> XattrValue(type_code type, const std::vector<uint8>& data)
{
    std::vector<uint8> value(4 + data.size());
    for (size_t i = 0; i < 4; i++)
        value[i] = uint8(type >> (8 * i));
    std::copy(data.begin(), data.end(), value.begin() + 4);
    return value;
}

// A file type as BNodeInfo stores it: NUL-terminated.
std::vector<uint8> TypeData(const std::string& type)
{
    std::vector<uint8> data(type.begin(), type.end());
    data.push_back(0);
    return data;
}

} // namespace

NodeTagger::NodeTagger(const StringAttributes& attributes, bool typed) : fTyped(typed)
{
    for (const auto& [name, value] : attributes)
        fEncoded.push_back({ExtendedAttributeName(name), name, B_STRING_TYPE,
                            std::vector<uint8>(value.begin(), value.end())});
}

status_t NodeTagger::TagOpen(int fd, const std::string& path, const std::string& type) const
{
    // The type first: on ext4 it is the one value that fits inside the inode, so the
    // others, the same on every node, go to an attribute block all nodes share.
    status_t result = B_OK;
    if (fTyped)
        result = _Store(fd, path, _TypeAttribute(type));
    for (const Encoded& attribute : fEncoded) {
        status_t status = _Store(fd, path, attribute);
        if (result == B_OK)
            result = status;
    }
    return result;
}

status_t NodeTagger::Prime(int fd, const std::string& path, const std::string& type) const
{
    // A block holding only the first attribute is what every node's block starts as:
    // while one exists, nodes share it instead of each making and dropping a block.
    status_t result = fTyped ? _Store(fd, path, _TypeAttribute(type)) : B_OK;
    if (result == B_OK && fEncoded.size() > 1)
        result = _Store(fd, path, fEncoded.front());
    return result;
}

NodeTagger::Encoded NodeTagger::_TypeAttribute(const std::string& type)
{
    return Encoded{ExtendedAttributeName(BNodeInfo::kTypeAttribute), BNodeInfo::kTypeAttribute,
                   B_MIME_STRING_TYPE, TypeData(type)};
}

status_t NodeTagger::_Store(int fd, const std::string& path, const Encoded& attribute) const
{
    const std::vector<uint8> value = XattrValue(attribute.type, attribute.data);
    status_t status =
        SystemCalls::SetAttribute(fd, attribute.key.c_str(), value.data(), value.size());
    // The file system cannot keep this value: the fallback store takes it.
    if (status == B_UNSUPPORTED || status == B_DEVICE_FULL) {
        struct stat st;
        status = SystemCalls::GetFileStat(fd, &st);
        if (status == B_OK)
            status = AttributeStore::Put(st, path, attribute.name, false, attribute.type,
                                         &attribute.data);
    }
    return SystemCalls::PlainStatus(status);
}

status_t NodeTagger::TagLink(const struct stat& st, const std::string& path) const
{
    std::vector<AttributeStore::Attribute> attributes;
    for (const Encoded& attribute : fEncoded)
        attributes.push_back({attribute.name, false, attribute.type, attribute.data});
    if (fTyped)
        attributes.push_back({BNodeInfo::kTypeAttribute, false, B_MIME_STRING_TYPE,
                              TypeData(TypeIdentifier::kSymLinkType)});
    if (attributes.empty())
        return B_OK;
    // One record for all of them: the store writes each record durably.
    return AttributeStore::Write(st, path, attributes);
}
