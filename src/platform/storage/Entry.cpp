/*
 * Implements BEntry as a normalized absolute path plus a status, with no open descriptor, so every
 * query goes back to the file system by path. SetTo checks lengths, can resolve a final link, and
 * requires the parent folder to exist. The queries act on fPath with lstat semantics, and Rename
 * and Remove keep AttributeStore in step with the entry. GetRef registers the entry's folder in
 * the entry_ref registry, so refs flattened later can find their path again.
 */
#include "Entry.h"

#include "AttributeStore.h"
#include "MountTable.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cstdio>

namespace
{

// These helpers match those in Directory.cpp, and each expects an absolute path.
std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string Join(const std::string& folder, const std::string& leaf)
{
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    // Follows links, so a link to a folder counts as a folder.
    return SystemCalls::GetStat(path.c_str(), &st) == B_OK && S_ISDIR(st.st_mode);
}

} // namespace

BEntry::BEntry(const char* path, bool traverse)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
    SetTo(ref, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    std::string normal = BPath::Normalize(path);
    // Both limits count bytes without the terminator, so a path must be shorter than
    // B_PATH_NAME_LENGTH and a leaf shorter than B_FILE_NAME_LENGTH. The root has no leaf to
    // check.
    if (normal.size() >= B_PATH_NAME_LENGTH)
        return fStatus = B_NAME_TOO_LONG;
    if (normal != "/" && LeafOf(normal).size() >= B_FILE_NAME_LENGTH)
        return fStatus = B_NAME_TOO_LONG;
    if (traverse) {
        struct stat st;
        // Only a final link is resolved, and only when lstat says the path is one; any other path
        // is kept as written.
        if (SystemCalls::GetLinkStat(normal.c_str(), &st) == B_OK && S_ISLNK(st.st_mode)) {
            std::string resolved;
            if (SystemCalls::RealPath(normal.c_str(), &resolved) != B_OK)
                traverse = false; // a dangling link stays itself
            else
                normal = std::move(resolved);
        }
    }
    // The entry itself may be absent, but its folder must exist. For example, "/tmp/nope" succeeds
    // when /tmp is a folder, while "/nope/x" fails here.
    if (normal != "/" && !IsFolder(ParentOf(normal)))
        return fStatus = B_ENTRY_NOT_FOUND;
    fPath = std::move(normal);
    return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    Unset();
    if (ref == nullptr)
        return fStatus = B_BAD_VALUE;
    std::string path = ref->Path();
    if (path.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    return SetTo(path.c_str(), traverse);
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
    struct stat st;
    // Uses lstat, so a dangling link still exists.
    return fStatus == B_OK && SystemCalls::GetLinkStat(fPath.c_str(), &st) == B_OK;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (fPath == "/") {
        // The root names itself: its folder is the root, its leaf ".".
        struct stat st;
        // The root's ref names the root by its own device and inode, with "." as the leaf.
        status_t status = SystemCalls::GetStat("/", &st);
        if (status != B_OK)
            return status;
        RegisterRefDirectory(DeviceOf(st.st_dev), ino_t64(st.st_ino), "/");
        entry_ref result(DeviceOf(st.st_dev), ino_t64(st.st_ino), ".");
        result.parentPath.assign(1, '/');
        *ref = std::move(result);
        return B_OK;
    }
    std::string folder = ParentOf(fPath);
    struct stat st;
    // The ref holds the parent folder's device and inode from stat, which follows links.
    // parentPath keeps the folder path as written.
    status_t status = SystemCalls::GetStat(folder.c_str(), &st);
    if (status != B_OK)
        return status;
    // The folder is registered before returning, so a flattened copy of this ref can find its path
    // later.
    RegisterRefDirectory(DeviceOf(st.st_dev), ino_t64(st.st_ino), folder);
    entry_ref result;
    result.device = DeviceOf(st.st_dev);
    result.directory = ino_t64(st.st_ino);
    result.name = LeafOf(fPath);
    result.parentPath = folder;
    *ref = std::move(result);
    return B_OK;
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string leaf = fPath == "/" ? "/" : LeafOf(fPath);
    // snprintf keeps at most B_FILE_NAME_LENGTH - 1 bytes plus the terminator; leaves accepted by
    // SetTo already fit.
    snprintf(buffer, B_FILE_NAME_LENGTH, "%s", leaf.c_str());
    return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(ParentOf(fPath).c_str());
}

status_t BEntry::Rename(const char* path, bool clobber)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string target =
        path[0] == '/' ? BPath::Normalize(path) : BPath::Normalize(Join(ParentOf(fPath), path));
    if (target == fPath)
        return B_OK;
    struct stat st;
    // The entry's own stat, not a link target's, is taken before the move so AttributeStore can
    // match the stored attributes to the node being moved.
    status_t status = SystemCalls::GetLinkStat(fPath.c_str(), &st);
    if (status != B_OK)
        return status;
    status = clobber ? SystemCalls::Rename(fPath.c_str(), target.c_str())
                     : SystemCalls::RenameAt(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(),
                                             RENAME_NOREPLACE);
    if (status == B_BAD_VALUE && !clobber) {
        // The file system cannot refuse atomically: check, then rename.
        struct stat existing;
        if (SystemCalls::GetLinkStat(target.c_str(), &existing) == B_OK)
            return B_FILE_EXISTS;
        status = SystemCalls::Rename(fPath.c_str(), target.c_str());
    }
    if (status != B_OK)
        return status;
    // Attributes move only after a successful rename. fPath is updated last, so the entry then
    // names the moved node.
    AttributeStore::Rename(st, fPath, target);
    fPath = std::move(target);
    return B_OK;
}

status_t BEntry::Remove()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct stat st;
    status_t status = SystemCalls::GetLinkStat(fPath.c_str(), &st);
    if (status != B_OK)
        return status;
    // Folders are removed with RemoveFolder. Anything else, links included, goes through Unlink,
    // which removes a link and not its target.
    status = S_ISDIR(st.st_mode) ? SystemCalls::RemoveFolder(fPath.c_str())
                                 : SystemCalls::Unlink(fPath.c_str());
    if (status != B_OK)
        return status;
    AttributeStore::Remove(st, fPath);
    return B_OK;
}

// GetStat uses lstat, so IsFile and IsDirectory are false for links and only IsSymLink sees them.
bool BEntry::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    status_t status = SystemCalls::GetLinkStat(fPath.c_str(), st);
    if (status != B_OK)
        return status;
    return B_OK;
}

status_t BEntry::GetSize(off_t* size) const
{
    struct stat st;
    status_t status = GetStat(&st);
    if (status == B_OK && size != nullptr)
        *size = st.st_size;
    // A null size reports B_BAD_VALUE, even though the stat has already run.
    return size == nullptr ? B_BAD_VALUE : status;
}

bool BEntry::operator==(const BEntry& other) const
{
    // Compares path text, so two uninitialised entries are equal and two different paths to one
    // file are not.
    return fStatus == other.fStatus && fPath == other.fPath;
}

// A path from an entry is made here, where both are known.

BPath::BPath(const BEntry* entry)
{
    SetTo(entry);
}

status_t BPath::SetTo(const BEntry* entry)
{
    Unset();
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    // Takes the entry's stored path, which is already normalized and may have had a final link
    // resolved.
    return SetTo(entry->PathText().c_str());
}
