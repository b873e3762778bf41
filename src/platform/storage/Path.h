// BPath: an absolute path held as text, always in normal form (no ".", "..", doubled or
// trailing slashes). A relative path is taken against the process's current folder.
// A value; not thread-safe.
#pragma once

#include "EntryRef.h"
#include "SupportDefs.h"

#include <string>
#include <string_view>

class BEntry;
class BDirectory;

// Paths sit below entries and folders: the members taking a BEntry are defined with
// BEntry (Entry.cpp), those taking a BDirectory with BDirectory (Directory.cpp).
class BPath
{
public:
    BPath();
    explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
    explicit BPath(const entry_ref* ref);
    explicit BPath(const BEntry* entry);

    status_t InitCheck() const { return fStatus; }

    // Sets the path, appending leaf (which must be relative) when given. With normalize
    // the folder part is also resolved through symbolic links and must exist.
    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    // Appends a relative path (several components allowed).
    status_t Append(const char* path, bool normalize = false);
    void Unset();

    // The path, or null when not initialised.
    const char* Path() const;
    // The last component ("" for the root), or null when not initialised.
    const char* Leaf() const;
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& other) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }
    bool operator==(const char* path) const;

    // Lexical normal form of an absolute or relative path (made absolute); empty for an
    // empty input.
    static std::string Normalize(const std::string& path);
    // The folder part of a path given as text, of any length, as a view into it: "/" for
    // an entry of the root or a name without a folder part.
    static std::string_view ParentText(std::string_view path);

private:
    std::string fPath;
    status_t fStatus = B_NO_INIT;
};
