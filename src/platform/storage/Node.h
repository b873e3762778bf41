// BNode: a node of the file system (file, folder or symbolic link, never followed) with
// typed attributes and time stamps. Attributes are extended attributes
// "user.haiku.<name>" ('/' written "%\", '%' written "%%") holding the type code as a
// 32-bit little-endian number followed by the data. Nodes that cannot keep them
// (symbolic links, file systems without user attributes, values too large for the file
// system) keep them in the platform's fallback store (AttributeStore.h) instead.
// Not thread-safe; one thread at a time may use a given node.
#pragma once

#include "EntryRef.h"
#include "FileDescriptor.h"
#include "HostTypes.h"
#include "SupportDefs.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class BEntry;

#define B_ATTR_NAME_LENGTH 256

struct attr_info {
    uint32 type = 0;
    off_t size = 0;
};

class BNode
{
public:
    BNode();
    explicit BNode(const char* path);
    explicit BNode(const entry_ref* ref);
    explicit BNode(const BEntry* entry);
    virtual ~BNode();
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;
    BNode(BNode&& other) noexcept;
    BNode& operator=(BNode&& other) noexcept;

    // Opens the node at path without following a final symbolic link.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    virtual void Unset();
    status_t InitCheck() const { return fStatus; }

    status_t GetStat(struct stat* st) const;
    status_t GetSize(off_t* size) const;

    // Writes an attribute. At offset 0 the attribute is replaced by the data; at another
    // offset the data is written at that position, keeping the rest and filling a gap
    // with zeros. The type becomes the given type. Returns the bytes written or an error.
    ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                      size_t length);
    // Reads up to length bytes from offset; returns the count or an error
    // (B_ENTRY_NOT_FOUND when the node has no such attribute). The type is not checked.
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                     size_t length) const;
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info) const;
    // Attribute names, walked in a stable order; GetNextAttrName answers
    // B_ENTRY_NOT_FOUND after the last one. The buffer holds B_ATTR_NAME_LENGTH bytes.
    status_t RewindAttrs();
    status_t GetNextAttrName(char* buffer);
    // String attributes of type B_STRING_TYPE, written without a terminator; a stored
    // terminator and anything after it are dropped on reading.
    status_t WriteAttrString(const char* name, const std::string* data);
    status_t ReadAttrString(const char* name, std::string* result) const;
    // Whole attribute (type and data), bounded by the attribute size limit.
    status_t ReadAttrData(const char* name, type_code* type, std::vector<uint8>* data) const;

    // Time stamps in seconds since 1970 UTC. Linux cannot set a creation time, so a set
    // creation time is kept in an attribute of the platform's own ("user.velquor.crtime",
    // not listed among the node's attributes) that overrides the file system's birth time.
    status_t GetCreationTime(time_t* ctime) const;
    status_t SetCreationTime(time_t ctime);
    status_t GetModificationTime(time_t* mtime) const;
    status_t SetModificationTime(time_t mtime);
    status_t GetAccessTime(time_t* atime) const;
    status_t SetAccessTime(time_t atime);

    // The node's absolute path (as opened), empty when not initialised.
    const std::string& PathText() const { return fPath; }

protected:
    // For BFile: adopts an open descriptor of the node at path.
    status_t AdoptDescriptor(FileDescriptor file, const std::string& path);
    int Descriptor() const { return fFile.Get(); }
    // For subclasses: records why their SetTo failed (InitCheck answers it).
    status_t SetInitStatus(status_t status) { return fStatus = status; }

private:
    status_t ReadRawAttr(const std::string& name, bool internal, type_code* type,
                         std::vector<uint8>* data) const;
    status_t WriteRawAttr(const std::string& name, bool internal, type_code type,
                          const std::vector<uint8>& data);
    status_t RemoveRawAttr(const std::string& name, bool internal);

    std::string fPath;
    FileDescriptor fFile; // open for a BFile; a plain node is reached by its path
    status_t fStatus = B_NO_INIT;
    std::vector<std::string> fAttrNames;
    size_t fAttrCursor = 0;
    bool fAttrsListed = false;
};

// The extended attribute that holds the platform attribute name ("user.haiku.<name>",
// '/' written "%\", '%' written "%%"). Any thread.
std::string ExtendedAttributeName(const std::string& name);
