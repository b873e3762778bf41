/*
 * Implements a list row for one file-system entry: it draws the entry's mini icon and name and
 * moves its data to and from a configuration record. Both constructors run Init first, so the icon
 * bitmap exists before SetPath or Read replace its contents. Read fills the path, type and icon
 * from a record; Write builds a record from the path plus the entry's size, times and current
 * icon. Execute launches the entry through the roster.
 */
#include "FileListItem.h"

#include "Configuration.h"
#include "Entry.h"
#include "HostTypes.h"
#include "LibBitmap.h"
#include "LibFileInfo.h"
#include "LibPath.h"
#include "Message.h"
#include "Roster.h"
#include "View.h"

FileListItem::FileListItem(bool indent, bool fullPath)
{
    Init();
    fIndent = indent;
    fFullPath = fullPath;
}

FileListItem::FileListItem(const char* path, bool indent, bool fullPath)
{
    Init();
    fIndent = indent;
    fFullPath = fullPath;
    SetPath(path);
}

FileListItem::~FileListItem() = default;

void FileListItem::Init()
{
    // 16 x 16 pixels in 8-bit colour-mapped form, the size of a mini icon.
    fIcon = std::make_unique<LibBitmap>(BRect(0, 0, 15, 15), B_CMAP8);
    // A blank icon is transparent.
    std::fill(fIcon->Bits(), fIcon->Bits() + fIcon->BitsLength(), uint8(0xff));
    fType = kFile;
}

const char* FileListItem::DisplayName() const
{
    // An unset path shows as empty rather than null, since DrawItem hands the text straight to
    // DrawString.
    if (fPath.InitCheck() != B_OK)
        return "";
    if (fFullPath)
        return Path();
    return fPath.Leaf() != nullptr ? fPath.Leaf() : "";
}

void FileListItem::DrawItem(BView* owner, BRect frame, bool)
{
    // m is the left margin: 16 for an indented row, 3 otherwise. The icon goes at m - 1 and the
    // text 22 pixels after it, past the 16-pixel icon.
    float m = fIndent ? 16 : 3;
    // The owner's high colour is saved here and restored at the end, since the row changes it for
    // the fill and for the text.
    rgb_color high = owner->HighColor();
    owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
                                     : owner->ViewColor());
    owner->FillRect(frame);
    owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR)
                                     : rgb_color{0, 0, 0, 255});
    owner->DrawBitmap(fIcon.get(), BPoint(m - 1, frame.top + 1));
    // The baseline sits 4 pixels above the bottom of the row.
    owner->DrawString(DisplayName(), BPoint(m + 21, frame.bottom - 4));
    owner->SetHighColor(high);
}

void FileListItem::Update(BView* owner, const BFont*)
{
    SetHeight(18);
    // Rows span the owner's full width; without an owner the width is 0.
    SetWidth(owner != nullptr ? owner->Bounds().Width() : 0);
}

void FileListItem::Read(BMessage& record)
{
    std::string name;
    // The record's file_name sets only the path; the icon comes from the record's own icon field,
    // not from disk.
    if (record.FindString(config::kFileName, &name) == B_OK)
        fPath.SetTo(name.c_str());
    int8 type = 0;
    if (record.FindInt8(config::kFileType, &type) == B_OK)
        fType = FileType(type);
    BMessage icon;
    if (record.FindMessage(config::kFileIcon, &icon) == B_OK) {
        auto loaded = std::make_unique<LibBitmap>(&icon);
        // A broken archive keeps the blank icon rather than drawing nothing sensible.
        if (loaded->IsValid())
            fIcon = std::move(loaded);
    }
}

void FileListItem::Write(BMessage& record) const
{
    record.AddString(config::kFileName, Path());
    record.AddInt8(config::kFileType, int8(fType));
    record.AddInt32(config::kFileSize, int32(LibEntrySize(Path(), true)));
    // BEntry is built with traverse on, so a link's times come from its target.
    BEntry entry(Path(), true);
    // st starts zeroed; its three times are written as 64-bit values.
    struct stat st {
    };
    entry.GetStat(&st);
    record.AddInt64(config::kFileCreation, int64(st.st_ctime));
    record.AddInt64(config::kFileModified, int64(st.st_mtime));
    record.AddInt64(config::kFileAccessed, int64(st.st_atime));
    BMessage icon;
    fIcon->Archive(&icon);
    record.AddMessage(config::kFileIcon, &icon);
}

void FileListItem::SetPath(const char* path)
{
    fIcon->SetTo(path, B_MINI_ICON);
    fPath.SetTo(path);
}

status_t FileListItem::Execute() const
{
    entry_ref ref;
    // Returns B_ENTRY_NOT_FOUND when the path gives no entry_ref; otherwise returns the roster's
    // own launch status.
    if (!LibGetEntryRef(Path(), ref))
        return B_ENTRY_NOT_FOUND;
    return BRoster().Launch(&ref);
}
