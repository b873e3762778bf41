/*
 * Adds an install size read from the record and the install types the item belongs to.
 */
#include "InstallFileListItem.h"

#include "Configuration.h"
#include "Message.h"

InstallFileListItem::InstallFileListItem() : FileListItem(false, false) {}

InstallFileListItem::~InstallFileListItem() = default;

void InstallFileListItem::Read(BMessage& record)
{
    FileListItem::Read(record);
    // The size is replaced only when either size field is present; otherwise it stays 0.
    if (record.HasInt64(config::kFileSize64) || record.HasInt32(config::kFileSize))
        fSize = config::ItemSize(record);
}

bool InstallFileListItem::HasType(const char* type)
{
    return fTypes.InList(type);
}
