#include "ConfigurationLoader.h"

#include "Configuration.h"
#include "File.h"
#include "LibAppResource.h"
#include "Message.h"

#include <cstdio>
#include <memory>

status_t LoadConfiguration(BMessage* into, const char* executablePath)
{
    if (into == nullptr)
        return B_BAD_VALUE;
    std::unique_ptr<LibAppResource> resources =
        executablePath != nullptr
            ? std::make_unique<LibAppResource>(executablePath, uint32(B_READ_ONLY))
            : std::make_unique<LibAppResource>(uint32(B_READ_ONLY));
    into->MakeEmpty();

    const int32 id = config::kConfigResourceId;
    if (!resources->HasResource(config::kConfigResourceType, id)) {
        fprintf(stderr, "Does not have resource %d\n", static_cast<int>(id));
        return B_ENTRY_NOT_FOUND;
    }
    size_t size = 0;
    std::vector<uint8> data = resources->FindResource(config::kConfigResourceType, id, &size);
    if (data.empty() || size == 0) {
        fprintf(stderr, "Unable to read resource %d\n", static_cast<int>(id));
        return B_IO_ERROR;
    }
    return into->Unflatten(data);
}
