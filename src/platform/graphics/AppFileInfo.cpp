/*
 * Reads and writes an application's signature, icons and version records. Each is stored as a file
 * attribute, a resource or both, as IsUsingAttributes and IsUsingResources decide. SetTo resolves
 * the file to its real path and keeps a node on it. ReadFact and WriteFact alone touch storage,
 * and the typed getters and setters encode or check the bytes around them. Version info is two
 * fixed-size little-endian records, application then system.
 */
#include "AppFileInfo.h"

#include "MimeType.h"
#include "Path.h"
#include "Resources.h"
#include "SystemCalls.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Writes value least significant byte first: 0x01020304 becomes 04 03 02 01.
void PutLE32(uint8* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out[i] = uint8(value >> (8 * i));
}

uint32 GetLE32(const uint8* in)
{
    return uint32(in[0]) | uint32(in[1]) << 8 | uint32(in[2]) << 16 | uint32(in[3]) << 24;
}

// Each record holds five 32-bit little-endian numbers at offsets 0 to 19, then short_info from 20
// and long_info from 84. The last byte of each text is forced to NUL, so an unterminated field
// still reads as a string.
void ReadRecord(const uint8* record, version_info* info)
{
    info->major = GetLE32(record);
    info->middle = GetLE32(record + 4);
    info->minor = GetLE32(record + 8);
    info->variety = GetLE32(record + 12);
    info->internal = GetLE32(record + 16);
    memcpy(info->short_info, record + 20, sizeof(info->short_info));
    memcpy(info->long_info, record + 84, sizeof(info->long_info));
    info->short_info[sizeof(info->short_info) - 1] = '\0';
    info->long_info[sizeof(info->long_info) - 1] = '\0';
}

} // namespace

BAppFileInfo::BAppFileInfo(BFile* file)
{
    SetTo(file);
}

BAppFileInfo::~BAppFileInfo() = default;

status_t BAppFileInfo::SetTo(BFile* file)
{
    // An invalid file clears the path and node, and fStatus makes later calls return B_NO_INIT.
    if (file == nullptr || file->InitCheck() != B_OK) {
        fPath.clear();
        fPathNode.Unset();
        fNode = nullptr;
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(file->PathText().c_str());
}

status_t BAppFileInfo::SetTo(const char* path)
{
    fPath.clear();
    fPathNode.Unset();
    fNode = nullptr;
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    // Resolving the real path follows links, so facts go to the file a link points to. The final
    // status comes from BNodeInfo::SetTo on the node.
    std::string resolved;
    status_t resolvedStatus = SystemCalls::RealPath(path, &resolved);
    if (resolvedStatus != B_OK)
        return fStatus = resolvedStatus;
    fPath = std::move(resolved);
    status_t status = fPathNode.SetTo(fPath.c_str());
    if (status != B_OK)
        return fStatus = status;
    return BNodeInfo::SetTo(&fPathNode);
}

status_t BAppFileInfo::ReadFact(const char* name, type_code type, int32 id,
                                std::vector<uint8>* data) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    status_t status = B_ENTRY_NOT_FOUND;
    // An attribute counts only with the expected type. A wrong type is remembered as B_BAD_TYPE,
    // but a matching resource still wins. When neither store yields data, the attribute's error is
    // returned, or B_ENTRY_NOT_FOUND if attributes are not used.
    if (IsUsingAttributes()) {
        type_code stored = 0;
        status = fPathNode.ReadAttrData(name, &stored, data);
        if (status == B_OK && stored == type)
            return B_OK;
        if (status == B_OK)
            status = B_BAD_TYPE;
    }
    if (IsUsingResources()) {
        BResources resources;
        if (resources.SetTo(fPath.c_str()) == B_OK) {
            status_t found = B_ENTRY_NOT_FOUND;
            *data = resources.FindResource(type, id, nullptr, &found);
            if (found == B_OK)
                return B_OK;
        }
    }
    return status;
}

status_t BAppFileInfo::WriteFact(const char* name, type_code type, int32 id,
                                 const std::vector<uint8>& data)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    status_t result = B_OK;
    if (IsUsingResources()) {
        // First, since the resources are written by replacing the file: attributes written
        // afterwards land on the new file.
        BResources resources;
        status_t status = resources.SetTo(fPath.c_str());
        if (status == B_OK)
            status = resources.AddResource(type, id, data.data(), data.size(), name);
        if (status == B_OK)
            status = resources.Sync();
        resources.Unset();
        if (status != B_OK)
            result = status;
        // The node is reopened so it refers to the file now at fPath.
        fPathNode.SetTo(fPath.c_str());
    }
    if (IsUsingAttributes()) {
        // Removing first lets a stored value of another type or size be replaced outright. The
        // attribute is written even when the resource step failed, and the first error is the one
        // returned.
        fPathNode.RemoveAttr(name);
        ssize_t written = fPathNode.WriteAttr(name, type, 0, data.data(), data.size());
        if (written < 0 && result == B_OK)
            result = status_t(written);
    }
    return result;
}

status_t BAppFileInfo::GetIcon(BBitmap* icon, icon_size which) const
{
    if (icon == nullptr || (which != B_MINI_ICON && which != B_LARGE_ICON))
        return B_BAD_VALUE;
    bool large = which == B_LARGE_ICON;
    std::vector<uint8> data;
    status_t status = ReadFact(large ? "BEOS:L:STD_ICON" : "BEOS:M:STD_ICON",
                               large ? B_LARGE_ICON_TYPE : B_MINI_ICON_TYPE, 101, &data);
    if (status != B_OK)
        return status;
    // The icon_size value is used as the side in pixels. The data must be exactly side*side bytes
    // of 8-bit colour indices; for example, a side of 32 needs 1024 bytes.
    const int32 side = int32(which);
    if (data.size() != size_t(side) * size_t(side))
        return B_BAD_DATA;
    BBitmap bitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8, side);
    if (bitmap.InitCheck() != B_OK)
        return bitmap.InitCheck();
    bitmap.SetBits(data.data(), int32(data.size()), 0);
    *icon = std::move(bitmap);
    return B_OK;
}

status_t BAppFileInfo::GetSignature(char* signature) const
{
    if (signature == nullptr)
        return B_BAD_VALUE;
    std::vector<uint8> data;
    status_t status = ReadFact(kSignatureAttribute, B_MIME_STRING_TYPE, 1, &data);
    if (status != B_OK)
        return status;
    // The signature ends at the first NUL or at the end of the data. It must leave room for its
    // terminator within B_MIME_TYPE_LENGTH, else B_BAD_DATA.
    size_t length = size_t(std::find(data.begin(), data.end(), uint8(0)) - data.begin());
    if (length >= B_MIME_TYPE_LENGTH)
        return B_BAD_DATA;
    memcpy(signature, data.data(), length);
    signature[length] = '\0';
    return B_OK;
}

status_t BAppFileInfo::SetSignature(const char* signature)
{
    if (signature == nullptr || !BMimeType::IsValid(signature))
        return B_BAD_VALUE;
    // Stored with its terminating NUL.
    std::vector<uint8> data(signature, signature + strlen(signature) + 1);
    return WriteFact(kSignatureAttribute, B_MIME_STRING_TYPE, 1, data);
}

void BAppFileInfo::FlattenVersion(const version_info& info, uint8* record)
{
    // Zero-filling first leaves the unused text bytes zero. strnlen caps each copy one byte short
    // of its field, so the last byte stays NUL.
    memset(record, 0, kVersionRecordSize);
    PutLE32(record, info.major);
    PutLE32(record + 4, info.middle);
    PutLE32(record + 8, info.minor);
    PutLE32(record + 12, info.variety);
    PutLE32(record + 16, info.internal);
    size_t shortLength = strnlen(info.short_info, sizeof(info.short_info) - 1);
    size_t longLength = strnlen(info.long_info, sizeof(info.long_info) - 1);
    memcpy(record + 20, info.short_info, shortLength);
    memcpy(record + 84, info.long_info, longLength);
}

status_t BAppFileInfo::UnflattenVersions(const uint8* data, size_t size, version_info* app,
                                         version_info* system)
{
    // Accepts one record (application only) or two (application then system). With one record,
    // system is left default-constructed.
    if (data == nullptr || (size != kVersionRecordSize && size != 2 * kVersionRecordSize))
        return B_BAD_DATA;
    version_info appInfo, systemInfo;
    ReadRecord(data, &appInfo);
    if (size == 2 * kVersionRecordSize)
        ReadRecord(data + kVersionRecordSize, &systemInfo);
    if (app != nullptr)
        *app = appInfo;
    if (system != nullptr)
        *system = systemInfo;
    return B_OK;
}

status_t BAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
    if (info == nullptr || (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND))
        return B_BAD_VALUE;
    std::vector<uint8> data;
    status_t status = ReadFact(kVersionAttribute, B_APP_VERSION_TYPE, 1, &data);
    if (status != B_OK)
        return status;
    version_info app, system;
    status = UnflattenVersions(data.data(), data.size(), &app, &system);
    if (status != B_OK)
        return status;
    *info = kind == B_APP_VERSION_KIND ? app : system;
    return B_OK;
}

status_t BAppFileInfo::SetVersionInfo(const version_info* info, version_kind kind)
{
    if (info == nullptr || (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND))
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    version_info app, system;
    std::vector<uint8> existing;
    // The stored pair is read first, so setting one kind keeps the other. If none is stored or it
    // does not parse, the other kind is written default-constructed. Two records are always
    // written.
    if (ReadFact(kVersionAttribute, B_APP_VERSION_TYPE, 1, &existing) == B_OK)
        UnflattenVersions(existing.data(), existing.size(), &app, &system);
    (kind == B_APP_VERSION_KIND ? app : system) = *info;
    std::vector<uint8> data(2 * kVersionRecordSize);
    FlattenVersion(app, data.data());
    FlattenVersion(system, data.data() + kVersionRecordSize);
    return WriteFact(kVersionAttribute, B_APP_VERSION_TYPE, 1, data);
}
