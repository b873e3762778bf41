#include "InstallerDump.h"

#include "Configuration.h"
#include "Message.h"
#include "Resources.h"

#include <cinttypes>

std::string InstallerDump::TypeText(type_code type)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((type >> shift) & 0xff);
        if (c < 0x20 || c > 0x7e) {
            char hex[16];
            snprintf(hex, sizeof(hex), "0x%08" PRIx32, type);
            return hex;
        }
        text += c;
    }
    return text;
}

status_t InstallerDump::Print(const char* path, FILE* out, std::string* problem)
{
    BResources resources;
    status_t status = resources.SetTo(path, false);
    if (status != B_OK) {
        *problem = "cannot read the resources of the file";
        return status;
    }
    fprintf(out, "Resources (%" PRId32 "):\n", resources.CountResources());
    fprintf(out, "  %-10s %8s %10s  %s\n", "type", "id", "size", "name");
    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    size_t size = 0;
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, &name, &size); index++)
        fprintf(out, "  %-10s %8" PRId32 " %10zu  %s\n", TypeText(type).c_str(), id, size, name);

    if (!resources.HasResource(config::kConfigResourceType, config::kConfigResourceId)) {
        *problem = "no configuration resource";
        return B_ENTRY_NOT_FOUND;
    }
    const std::vector<uint8> flat = resources.FindResource(
        config::kConfigResourceType, config::kConfigResourceId, &size, &status);
    BMessage configuration;
    if (status != B_OK || configuration.Unflatten(reinterpret_cast<const char*>(flat.data()),
                                                  ssize_t(flat.size())) != B_OK) {
        *problem = "the configuration resource is not a message";
        return status != B_OK ? status : B_BAD_DATA;
    }
    fprintf(out, "\nConfiguration:\n");
    configuration.PrintToStream(out, 0);
    return B_OK;
}
