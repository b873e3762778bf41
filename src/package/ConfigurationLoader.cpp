/*
 * Reads the installer's configuration message out of the configuration resource of an executable,
 * either the one at a given path or the running program, always opened read-only.
 * LoadConfiguration does the lookup and unflattening. LoadInstallerConfiguration adds a check that
 * the install items can be read. ConfigurationErrorText explains a failed load, and
 * HasReadableItems is the item check itself.
 */
#include "ConfigurationLoader.h"

#include "Configuration.h"
#include "File.h"
#include "LibAppResource.h"
#include "Message.h"
#include "ProcessFacts.h"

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
    // The message is emptied before the lookup, so on B_ENTRY_NOT_FOUND or B_IO_ERROR it holds
    // nothing.
    into->MakeEmpty();

    const int32 id = config::kConfigResourceId;
    if (!resources->HasResource(config::kConfigResourceType, id)) {
        // A cut-off file is told as such by ConfigurationErrorText.
        if (!resources->IsIncomplete(nullptr, nullptr))
            fprintf(stderr, "Does not have resource %d\n", static_cast<int>(id));
        return B_ENTRY_NOT_FOUND;
    }
    size_t size = 0;
    std::vector<uint8> data = resources->FindResource(config::kConfigResourceType, id, &size);
    // A resource that exists but yields no bytes counts as unreadable, not as missing.
    if (data.empty() || size == 0) {
        fprintf(stderr, "Unable to read resource %d\n", static_cast<int>(id));
        return B_IO_ERROR;
    }
    // The unflattening's status is passed on unchanged, so a damaged message is reported with its
    // own error.
    return into->Unflatten(data);
}

std::string ConfigurationErrorText(const char* executablePath)
{
    std::unique_ptr<LibAppResource> resources =
        executablePath != nullptr
            ? std::make_unique<LibAppResource>(executablePath, uint32(B_READ_ONLY))
            : std::make_unique<LibAppResource>(uint32(B_READ_ONLY));
    uint64 have = 0;
    uint64 expected = 0;
    std::string self;
    // The own-path lookup is made only when no path was given; otherwise the given file is the one
    // judged.
    if (executablePath == nullptr && GetExecutablePath(&self) != B_OK)
        return "Error obtaining configuration: the installer cannot find its own file (neither "
               "the system's link to it nor the name it was started by leads to it).";
    // IsIncomplete fills have and expected; a file 1048576 bytes long that needs 5242880 gives
    // "(1048576 of 5242880 bytes)".
    if (!resources->IsIncomplete(&have, &expected))
        return kConfigurationErrorText;
    return "Error obtaining configuration: the installer is incomplete (" + std::to_string(have) +
           " of " + std::to_string(expected) + " bytes): download it again.";
}

status_t LoadInstallerConfiguration(BMessage* into, const char* executablePath)
{
    status_t status = LoadConfiguration(into, executablePath);
    // Only a successful load is checked. A refused configuration is emptied so that no half-usable
    // message reaches the caller.
    if (status == B_OK && !HasReadableItems(*into)) {
        fprintf(stderr, "The install items of resource %d cannot be read\n",
                static_cast<int>(config::kConfigResourceId));
        into->MakeEmpty();
        return B_BAD_DATA;
    }
    return status;
}

bool HasReadableItems(const BMessage& configuration)
{
    BMessage instructions;
    if (configuration.FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return false;
    type_code type = 0;
    int32 count = 0;
    // install_file must hold messages, and at least one; a missing field makes GetInfo fail and so
    // also refuses.
    if (instructions.GetInfo(config::kInstallFile, &type, &count) != B_OK ||
        type != B_MESSAGE_TYPE || count < 1)
        return false;
    for (int32 index = 0; index < count; index++) {
        // An item without install_meta is still an item (it belongs to no install type);
        // one whose install_meta is there but no message is damaged.
        BMessage item;
        const char* fileName = nullptr;
        if (instructions.FindMessage(config::kInstallFile, index, &item) != B_OK ||
            item.FindString(config::kFileName, &fileName) != B_OK)
            return false;
        type_code metaType = 0;
        // If GetInfo fails, the item has no install_meta, which is allowed; only a present field
        // of another type refuses the whole configuration.
        if (item.GetInfo(config::kInstallMeta, &metaType) == B_OK && metaType != B_MESSAGE_TYPE)
            return false;
    }
    return true;
}
