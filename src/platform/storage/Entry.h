// BEntry: a named place in the file system, which may or may not hold a node. An entry
// is valid when its folder exists; "traverse" resolves a final symbolic link, otherwise
// links are taken as themselves (lstat). A value; not thread-safe.
#pragma once

#include "EntryRef.h"
#include "HostTypes.h"
#include "SupportDefs.h"

#include <ctime>
#include <string>

class BPath;
class BDirectory;

// Entries sit below nodes and folders: the members taking a BDirectory are defined with
// BDirectory (Directory.cpp), the times (a node's) with BNode (Node.cpp).
class BEntry
{
public:
    BEntry() = default;
    explicit BEntry(const char* path, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    explicit BEntry(const entry_ref* ref, bool traverse = false);

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    bool Exists() const;
    // Fills the ref (device and inode of the folder, leaf name, folder path) and
    // registers the folder so that refs read back from flattened bytes find it.
    status_t GetRef(entry_ref* ref) const;
    // Copies the leaf name into buffer (B_FILE_NAME_LENGTH bytes).
    status_t GetName(char* buffer) const;
    status_t GetParent(BEntry* parent) const;
    status_t GetParent(BDirectory* parent) const;

    // Renames within the folder or to another path (relative paths are taken against
    // the entry's folder). Without clobber an existing target is B_FILE_EXISTS.
    // Attributes kept in the platform's fallback store follow the entry.
    status_t Rename(const char* path, bool clobber = false);
    // Moves into dir, under the given name or the current one.
    status_t MoveTo(const BDirectory* dir, const char* path = nullptr, bool clobber = false);
    // Removes the entry (an empty folder, a file or a link) and its stored attributes.
    status_t Remove();

    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetStat(struct stat* st) const;
    status_t GetSize(off_t* size) const;
    status_t GetModificationTime(time_t* mtime) const;
    status_t GetCreationTime(time_t* ctime) const;

    // The absolute path, empty when not initialised.
    const std::string& PathText() const { return fPath; }

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
    std::string fPath;
    status_t fStatus = B_NO_INIT;
};
