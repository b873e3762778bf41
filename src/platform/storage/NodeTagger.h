// NodeTagger: what an unpacking gives every entry it makes, while the entry is open: the
// caller's string attributes (type 'CSTR') and, when asked, the entry's file type
// ("BEOS:TYPE", as TypeIdentifier names it) from the bytes just written. One call per
// attribute through the open descriptor, no path lookup; a node whose file system cannot
// keep a value (and a symbolic link, which cannot carry user attributes) has it kept in
// the fallback store. Built once, then read by any number of threads at once.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <utility>
#include <vector>

struct stat;

class NodeTagger
{
public:
    using StringAttributes = std::vector<std::pair<std::string, std::string>>;

    NodeTagger() = default;
    NodeTagger(const StringAttributes& attributes, bool typed);

    // Whether there is nothing to give (no attribute, no type).
    bool IsEmpty() const { return fEncoded.empty() && !fTyped; }
    bool Types() const { return fTyped; }

    // Gives the open file or folder fd (at path, for the fallback store) its attributes;
    // type is its file type (ignored unless Types()). The first failure.
    status_t TagOpen(int fd, const std::string& path, const std::string& type) const;
    // Gives the open folder fd (at path) its type and the first attribute only, so that
    // the nodes tagged afterwards share the file system's attribute blocks rather than
    // each making one: for a private folder whose own attributes do not matter.
    status_t Prime(int fd, const std::string& path, const std::string& type) const;
    // Gives the symbolic link at path (facts st) its attributes in the fallback store.
    status_t TagLink(const struct stat& st, const std::string& path) const;

private:
    struct Encoded {
        std::string key;   // the extended attribute's name
        std::string name;  // the platform attribute's name
        type_code type = 0;
        std::vector<uint8> data; // the value without its type code
    };

    status_t _Store(int fd, const std::string& path, const Encoded& attribute) const;
    static Encoded _TypeAttribute(const std::string& type);

    std::vector<Encoded> fEncoded;
    bool fTyped = false;
};
