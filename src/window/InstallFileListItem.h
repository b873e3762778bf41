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

    // The record, then the item's size (VQC:file_size, else file_size) when present.
    void Read(BMessage& record) override;

    int64 Size() const { return fSize; }
    void AddType(const char* type) { fTypes.Add(type); }
    // Whether the item belongs to the install type (exact name).
    bool HasType(const char* type);
    LibStringList& Types() { return fTypes; }

private:
    int64 fSize = 0;
    LibStringList fTypes;
};
