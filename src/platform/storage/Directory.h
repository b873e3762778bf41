// BDirectory: a folder whose entries can be walked and created in. Entries are walked
// in the order the file system gives them, without "." and "..". Not thread-safe.
#pragma once

#include "CreateDirectory.h"
#include "Entry.h"
#include "Node.h"

#include <string>
#include <vector>

class BFile;
class BSymLink;

class BDirectory : public BNode
{
public:
    BDirectory() = default;
    explicit BDirectory(const char* path);
    explicit BDirectory(const entry_ref* ref);
    explicit BDirectory(const BEntry* entry);
    BDirectory(const BDirectory* dir, const char* path);
    ~BDirectory() override;
    BDirectory(BDirectory&& other) noexcept;
    BDirectory& operator=(BDirectory&& other) noexcept;

    // Follows a final symbolic link (a link to a folder opens the folder).
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* path);
    void Unset() override;

    bool IsRootDirectory() const;
    // Finds an entry by a path relative to this folder (or absolute).
    status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
    bool Contains(const char* path) const;

    // B_ENTRY_NOT_FOUND after the last entry.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t GetNextRef(entry_ref* ref);
    status_t Rewind();
    int32 CountEntries() const;

    status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
    status_t CreateDirectory(const char* path, BDirectory* dir);
    status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

    // The path of a name inside this folder.
    std::string ChildPath(const char* name) const;

private:
    // Reads the folder's names afresh; GetNextEntry walks them.
    status_t ListEntries();
    std::vector<std::string> fNames;
    size_t fCursor = 0;
    bool fListed = false;
};
