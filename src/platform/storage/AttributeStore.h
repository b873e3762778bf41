// The fallback store for attributes of nodes that cannot keep extended attributes
// (symbolic links, file systems without user attributes, values too large for the file
// system). One record file per node under "$XDG_DATA_HOME/velquor/attributes", named
// "<device>-<inode>" in hexadecimal and holding the node's path; a record counts only
// while device, inode and path all match, so a reused inode never inherits attributes.
// Records survive restarts and are read by any process of the platform (the
// deinstaller). A symbolic link's record also holds the link's target and change time
// (as platform-internal attributes); it counts only while both still match, so a link
// the user put in the place of a recorded one never inherits its attributes, even on
// the same inode. Record layout, little-endian: "VQAT" magic, uint32 version 1, uint32
// path length, path bytes, uint32 count, then per attribute: uint8 kind (0 user,
// 1 platform-internal), uint32 name length, name, uint32 type, uint32 data length, data.
// Thread-safe and safe across processes (an advisory lock guards every change).
#pragma once

#include "HostTypes.h"
#include "SupportDefs.h"

#include <string>
#include <vector>

class AttributeStore
{
public:
    struct Attribute {
        std::string name;
        bool internal = false;
        type_code type = 0;
        std::vector<uint8> data;
    };

    // Largest record and largest single value accepted (bounds reading hostile files).
    static constexpr size_t kMaxRecordSize = 16 * 1024 * 1024;
    static constexpr size_t kMaxValueSize = 1024 * 1024;

    // The store folder (not created).
    static std::string Folder();

    // All attributes kept for the node (st from lstat of path); empty when none.
    static status_t Read(const struct stat& st, const std::string& path,
                         std::vector<Attribute>* attributes);
    // Replaces the node's record; an empty list removes it.
    static status_t Write(const struct stat& st, const std::string& path,
                          const std::vector<Attribute>& attributes);
    // Sets or removes one attribute (data null removes it).
    static status_t Put(const struct stat& st, const std::string& path, const std::string& name,
                        bool internal, type_code type, const std::vector<uint8>* data);
    // The node moved from oldPath to newPath (same device and inode).
    static status_t Rename(const struct stat& st, const std::string& oldPath,
                           const std::string& newPath);
    // Forgets the node's record.
    static status_t Remove(const struct stat& st, const std::string& path);

    // A record as stored, for the tree operations that keep records in step.
    struct Record {
        dev_t device = 0;
        ino_t inode = 0;
        std::string path;
        std::vector<Attribute> attributes; // without the link identity
    };
    // Every record whose path is root or lies below it (cheap when the store is empty).
    static std::vector<Record> Under(const std::string& root);
    // Forgets a record listed by Under.
    static status_t Forget(const Record& record);
};
