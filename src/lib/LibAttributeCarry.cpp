/*
 * Walks trees of nodes so that fallback attribute-store records and attributes follow file
 * operations. Collecting before an operation records each node's stat and stored attributes under
 * its path relative to the root. Following or forgetting after the operation looks at whatever
 * node is now at that path and compares device and inode. Carrying walks an original tree and its
 * copy in step, copying attributes node by node, and keeps the first failure while still visiting
 * every node.
 */
#include "LibAttributeCarry.h"

#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Node.h"

#include <ctime>

namespace
{

std::string Join(const std::string& root, const std::string& relative)
{
    // An empty relative path names the root itself, and a root of "/" avoids a double slash:
    // Join("/", "a") is "/a", while Join("/x", "a") is "/x/a".
    if (relative.empty())
        return root;
    return root == "/" ? "/" + relative : root + "/" + relative;
}

bool StoreIsEmpty()
{
    // When the store's folder does not exist, no node can have a record, so the tree is not walked
    // at all.
    BEntry folder(AttributeStore::Folder().c_str());
    return !folder.Exists();
}

// The names inside the folder at path (a real folder, not a link to one).
status_t ListFolder(const std::string& path, std::vector<std::string>* names)
{
    BDirectory folder(path.c_str());
    status_t status = folder.InitCheck();
    if (status != B_OK)
        return status;
    BEntry entry;
    // The false argument keeps links unfollowed. Names that cannot be read are skipped, and
    // B_ENTRY_NOT_FOUND marks the normal end of the listing, so it becomes B_OK.
    while ((status = folder.GetNextEntry(&entry, false)) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        if (entry.GetName(name) == B_OK)
            names->push_back(name);
    }
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

void Collect(const std::string& root, const std::string& relative,
             std::vector<LibStoredNode>* nodes)
{
    std::string path = Join(root, relative);
    BEntry entry(path.c_str());
    LibStoredNode node;
    // A node that cannot be stat'ed is left out together with everything below it.
    if (entry.GetStat(&node.st) != B_OK)
        return;
    // Only nodes that hold at least one stored attribute are recorded, but folders are still
    // descended into whether or not they have a record.
    if (AttributeStore::Read(node.st, path, &node.attributes) == B_OK && !node.attributes.empty()) {
        node.relative = relative;
        nodes->push_back(node);
    }
    if (!S_ISDIR(node.st.st_mode))
        return;
    std::vector<std::string> names;
    ListFolder(path, &names);
    for (const std::string& name : names)
        Collect(root, relative.empty() ? name : relative + "/" + name, nodes);
}

status_t CarryNode(const std::string& original, const std::string& copy)
{
    BNode from(original.c_str());
    BNode to(copy.c_str());
    if (from.InitCheck() != B_OK)
        return from.InitCheck();
    if (to.InitCheck() != B_OK)
        return to.InitCheck();
    status_t result = from.RewindAttrs();
    char name[B_ATTR_NAME_LENGTH];
    // Any failure stops the attribute loop for this node, because the loop runs only while result
    // is B_OK.
    while (result == B_OK && from.GetNextAttrName(name) == B_OK) {
        type_code type = 0;
        std::vector<uint8> data;
        status_t status = from.ReadAttrData(name, &type, &data);
        if (status != B_OK) {
            result = status;
            break;
        }
        type_code copyType = 0;
        std::vector<uint8> copyData;
        // An attribute the copy already holds with the same type and bytes is not written again.
        if (to.ReadAttrData(name, &copyType, &copyData) == B_OK && copyType == type &&
            copyData == data)
            continue;
        ssize_t written = to.WriteAttr(name, type, 0, data.data(), data.size());
        if (written < 0)
            result = status_t(written);
        else if (size_t(written) != data.size())
            result = B_IO_ERROR;
    }
    time_t created = 0;
    time_t copyCreated = 0;
    // The creation time is copied only after every attribute succeeded, and only when the copy's
    // time differs or cannot be read.
    if (result == B_OK && from.GetCreationTime(&created) == B_OK &&
        (to.GetCreationTime(&copyCreated) != B_OK || copyCreated != created))
        result = to.SetCreationTime(created);
    return result;
}

status_t Carry(const std::string& original, const std::string& copy)
{
    BEntry from(original.c_str());
    BEntry to(copy.c_str());
    struct stat fromStat;
    struct stat toStat;
    // Both nodes must exist and be the same kind (file, folder, link). Otherwise the result is
    // B_ENTRY_NOT_FOUND and nothing below this node is visited.
    if (from.GetStat(&fromStat) != B_OK || to.GetStat(&toStat) != B_OK ||
        (fromStat.st_mode & S_IFMT) != (toStat.st_mode & S_IFMT))
        return B_ENTRY_NOT_FOUND;
    status_t result = CarryNode(original, copy);
    if (!S_ISDIR(fromStat.st_mode))
        return result;
    std::vector<std::string> names;
    status_t status = ListFolder(original, &names);
    // The listing failure is kept first, then each child's, but every child is still carried.
    // Children are listed from the original only, so a child missing from the copy yields
    // B_ENTRY_NOT_FOUND.
    if (result == B_OK)
        result = status;
    for (const std::string& name : names) {
        status = Carry(Join(original, name), Join(copy, name));
        if (result == B_OK)
            result = status;
    }
    return result;
}

} // namespace

std::vector<LibStoredNode> LibCollectStoredNodes(const std::string& root)
{
    std::vector<LibStoredNode> nodes;
    // An empty root yields no records.
    if (!root.empty() && !StoreIsEmpty())
        Collect(root, "", &nodes);
    return nodes;
}

status_t LibFollowStoredNodes(const std::vector<LibStoredNode>& nodes, const std::string& oldRoot,
                              const std::string& newRoot)
{
    status_t result = B_OK;
    for (const LibStoredNode& node : nodes) {
        std::string oldPath = Join(oldRoot, node.relative);
        std::string newPath = Join(newRoot, node.relative);
        BEntry entry(newPath.c_str());
        struct stat st;
        status_t status = entry.GetStat(&st);
        // The same device and inode mean the node kept its identity, so its record is renamed. Any
        // other node at the new path gets a fresh record, and the old record is removed only once
        // the write succeeded. When no node is at the new path, the stat failure becomes this
        // record's status.
        if (status == B_OK && st.st_dev == node.st.st_dev && st.st_ino == node.st.st_ino) {
            status = AttributeStore::Rename(st, oldPath, newPath);
        } else if (status == B_OK) {
            status = AttributeStore::Write(st, newPath, node.attributes);
            if (status == B_OK)
                AttributeStore::Remove(node.st, oldPath);
        }
        if (result == B_OK)
            result = status;
    }
    return result;
}

void LibForgetStoredNodes(const std::vector<LibStoredNode>& nodes, const std::string& root)
{
    for (const LibStoredNode& node : nodes) {
        std::string path = Join(root, node.relative);
        BEntry entry(path.c_str());
        struct stat st;
        // A node still there under the same identity keeps its record.
        if (entry.GetStat(&st) == B_OK && st.st_dev == node.st.st_dev &&
            st.st_ino == node.st.st_ino)
            continue;
        // The record is removed by the stat taken at collection time, together with the old path.
        AttributeStore::Remove(node.st, path);
    }
}

status_t LibCarryAttributes(const std::string& original, const std::string& copy)
{
    return Carry(original, copy);
}
