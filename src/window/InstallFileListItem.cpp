#include "InstallFileListItem.h"

#include "Configuration.h"
#include "Message.h"

InstallFileListItem::InstallFileListItem() : FileListItem(false, false) {}

InstallFileListItem::~InstallFileListItem() = default;

void InstallFileListItem::Read(BMessage& record)
{
    FileListItem::Read(record);
    int32 size = 0;
    if (record.FindInt32(config::kFileSize, &size) == B_OK)
        fSize = size;
}

bool InstallFileListItem::HasType(const char* type)
{
    return fTypes.InList(type);
}
