// FileListItem: a list row showing a file-system entry as a 16 x 16 icon and its name
// (the leaf, or the whole path), 18 pixels high. It reads and writes the entry's record
// (file_name, file_type, file_size, the three times, file_icon). Main thread.
#pragma once

#include "ListItem.h"
#include "Path.h"

#include <memory>

class BMessage;
class LibBitmap;

class FileListItem : public BListItem
{
public:
    // The configuration's kinds of entries.
    enum FileType : int32 {
        kFile = 0,
        kApplication = 1,
        kFolder = 2,
    };

    FileListItem(bool indent, bool fullPath);
    FileListItem(const char* path, bool indent, bool fullPath);
    ~FileListItem() override;

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    // Sets the height to 18 whatever the font.
    void Update(BView* owner, const BFont* font) override;

    // Reads the record; absent fields leave the members unchanged.
    virtual void Read(BMessage& record);
    // Adds the record fields, reading size and times from the entry on disk.
    void Write(BMessage& record) const;

    // Sets the path and loads the entry's small icon.
    void SetPath(const char* path);
    const char* Path() const { return fPath.Path() != nullptr ? fPath.Path() : ""; }
    // The text the row shows: the whole path or its last component.
    const char* DisplayName() const;
    void SetType(const FileType& type) { fType = type; }
    FileType Type() const { return fType; }
    const LibBitmap* Icon() const { return fIcon.get(); }
    // Opens the entry with the roster.
    status_t Execute() const;

private:
    void Init();

    bool fFullPath = false;
    bool fIndent = false;
    std::unique_ptr<LibBitmap> fIcon;
    BPath fPath;
    FileType fType = kFile;
};
