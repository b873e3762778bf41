// BAppFileInfo: the application facts of an executable: signature ("BEOS:APP_SIG",
// MIME string, resource 'MIMS' 1), version records ("BEOS:APP_VERSION", 'APPV' 1, two
// 340-byte little-endian records) and the BNodeInfo facts. Each fact is kept both as a
// resource of the file and as an attribute, with identical bytes; reading prefers the
// attribute and falls back to the resource (attributes are lost more easily).
// Writing works on a running executable: resources are written through a new file
// renamed over the old one, so the info works on the file's path and a BFile given to it
// may be opened read-only. Not thread-safe.
#pragma once

#include "Bitmap.h"
#include "File.h"
#include "NodeInfo.h"

#include <string>

enum version_kind { B_APP_VERSION_KIND = 0, B_SYSTEM_VERSION_KIND = 1 };

enum {
    B_DEVELOPMENT_VERSION = 0,
    B_ALPHA_VERSION = 1,
    B_BETA_VERSION = 2,
    B_GAMMA_VERSION = 3,
    B_GOLDEN_MASTER_VERSION = 4,
    B_FINAL_VERSION = 5,
};

struct version_info {
    uint32 major = 0;
    uint32 middle = 0;
    uint32 minor = 0;
    uint32 variety = 0;
    uint32 internal = 0;
    char short_info[64] = {};
    char long_info[256] = {};
};

// The sizes of an application's standard icons.
enum icon_size { B_MINI_ICON = 16, B_LARGE_ICON = 32 };

enum info_location {
    B_USE_ATTRIBUTES = 0x1,
    B_USE_RESOURCES = 0x2,
    B_USE_BOTH_LOCATIONS = 0x3,
};

class BAppFileInfo : public BNodeInfo
{
public:
    static constexpr size_t kVersionRecordSize = 340;
    static constexpr const char* kSignatureAttribute = "BEOS:APP_SIG";
    static constexpr const char* kVersionAttribute = "BEOS:APP_VERSION";

    BAppFileInfo() = default;
    explicit BAppFileInfo(BFile* file);
    ~BAppFileInfo() override;

    // The file stays the caller's and must outlive the info.
    status_t SetTo(BFile* file);
    // Works on the file at path directly (no BFile needed).
    status_t SetTo(const char* path);

    void SetInfoLocation(info_location location) { fLocation = location; }
    bool IsUsingAttributes() const { return (fLocation & B_USE_ATTRIBUTES) != 0; }
    bool IsUsingResources() const { return (fLocation & B_USE_RESOURCES) != 0; }

    // signature holds B_MIME_TYPE_LENGTH bytes.
    status_t GetSignature(char* signature) const;
    status_t SetSignature(const char* signature);
    status_t GetVersionInfo(version_info* info, version_kind kind) const;
    // The standard icon of the size ("BEOS:L:STD_ICON" 32 x 32 or "BEOS:M:STD_ICON" 16 x 16,
    // colour-mapped) into icon, which is set to that size and space. B_ENTRY_NOT_FOUND
    // when the file has none, B_BAD_DATA when it is not of the size's length.
    status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
    status_t SetVersionInfo(const version_info* info, version_kind kind);

    // The 340-byte record of info, and back (340 or 680 bytes accepted; texts are
    // terminated by force). B_BAD_DATA for any other length.
    static void FlattenVersion(const version_info& info, uint8* record);
    static status_t UnflattenVersions(const uint8* data, size_t size, version_info* app,
                                      version_info* system);

private:
    status_t ReadFact(const char* name, type_code type, int32 id, std::vector<uint8>* data) const;
    status_t WriteFact(const char* name, type_code type, int32 id, const std::vector<uint8>& data);

    std::string fPath;
    BNode fPathNode; // the node the info reads and writes, opened on fPath
    uint32 fLocation = B_USE_BOTH_LOCATIONS;
};
