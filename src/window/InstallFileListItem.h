// InstallFileListItem: one install item of the configuration in the window's item list:
// its name and icon, its size and the install types that contain it. Main thread.
#pragma once

#include "FileListItem.h"
#include "LibStringList.h"

class InstallFileListItem : public FileListItem
{
public:
    InstallFileListItem();
    ~InstallFileListItem() override;

    // The record, then file_size when present.
    void Read(BMessage& record) override;

    int32 Size() const { return fSize; }
    void AddType(const char* type) { fTypes.Add(type); }
    // Whether the item belongs to the install type (exact name).
    bool HasType(const char* type);
    LibStringList& Types() { return fTypes; }

private:
    int32 fSize = 0;
    LibStringList fTypes;
};
