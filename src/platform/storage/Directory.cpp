/*
 * Implements BDirectory, which keeps a folder's resolved absolute path in BNode and walks its
 * entries from a snapshot of names read in one listing. It also holds the constructors and SetTo
 * overloads of BPath, BFile and BEntry that take a folder. Each of these path-taking members first
 * turns a relative name into an absolute one through ChildPath or Join, then hands it to the
 * path-based overload, which does the checks. Walking keeps its state in fNames, fCursor and
 * fListed. The first GetNextEntry lists the folder, each call consumes one name, and Rewind or any
 * SetTo starts the walk over.
 */
#include "Directory.h"

#include "File.h"
#include "MountTable.h"
#include "Path.h"
#include "SymLink.h"
#include "SystemCalls.h"

namespace
{

std::string Join(const std::string& folder, const std::string& leaf)
{
    // Avoids a doubled slash under the root: Join("/", "a") gives "/a" and Join("/x", "a") gives
    // "/x/a".
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

std::string ParentOf(const std::string& path)
{
    // Expects an absolute path. A slash at index 0 means the parent is the root, so "/x" gives "/"
    // and "/x/y" gives "/x".
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    // Takes everything after the last slash, so "/x/y" gives "y".
    return path.substr(path.rfind('/') + 1);
}

} // namespace

BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
    SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
    SetTo(dir, path);
}

BDirectory::~BDirectory()
{
    BDirectory::Unset();
}

BDirectory::BDirectory(BDirectory&& other) noexcept
    : BNode(std::move(other)), fNames(std::move(other.fNames)), fCursor(other.fCursor),
      fListed(other.fListed)
{
    // Clearing fListed makes a moved-from folder list itself afresh if it is walked again, because
    // ListEntries also resets the cursor.
    other.fNames.clear();
    other.fListed = false;
}

BDirectory& BDirectory::operator=(BDirectory&& other) noexcept
{
    // Without this check, a self-move would clear the names it had just moved into this object.
    if (this != &other) {
        BNode::operator=(std::move(other));
        fNames = std::move(other.fNames);
        fCursor = other.fCursor;
        fListed = other.fListed;
        other.fNames.clear();
        other.fListed = false;
    }
    return *this;
}

status_t BDirectory::SetTo(const char* path)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return SetInitStatus(B_BAD_VALUE);
    std::string normal = BPath::Normalize(path);
    struct stat st;
    // GetStat follows links, so a link to a folder passes the folder check and a link to a file is
    // refused with B_NOT_A_DIRECTORY.
    status_t status = SystemCalls::GetStat(normal.c_str(), &st);
    if (status != B_OK)
        return SetInitStatus(status);
    if (!S_ISDIR(st.st_mode))
        return SetInitStatus(B_NOT_A_DIRECTORY);
    struct stat lst;
    // When the path itself is a link, the stored path becomes the real path of the folder.
    // ChildPath and listing then work on the target, not on the link name.
    if (SystemCalls::GetLinkStat(normal.c_str(), &lst) == B_OK && S_ISLNK(lst.st_mode)) {
        std::string resolved;
        status = SystemCalls::RealPath(normal.c_str(), &resolved);
        if (status != B_OK)
            return SetInitStatus(status);
        normal = std::move(resolved);
    }
    return BNode::SetTo(normal.c_str());
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    Unset();
    if (ref == nullptr)
        return SetInitStatus(B_BAD_VALUE);
    std::string path = ref->Path();
    // A ref whose folder path is neither cached nor registered yields an empty path and is
    // reported as not found.
    if (path.empty())
        return SetInitStatus(B_ENTRY_NOT_FOUND);
    return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    Unset();
    if (entry == nullptr || entry->InitCheck() != B_OK)
        return SetInitStatus(B_BAD_VALUE);
    return SetTo(entry->PathText().c_str());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
    // There is no Unset before this point, so dir may be this object. The child path is computed
    // from the current path before the path-based SetTo unsets it.
    if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
        Unset();
        return SetInitStatus(B_BAD_VALUE);
    }
    std::string full = path[0] == '/' ? std::string(path) : dir->ChildPath(path);
    return SetTo(full.c_str());
}

void BDirectory::Unset()
{
    // Dropping the listing makes a newly set folder walk from its start.
    fNames.clear();
    fCursor = 0;
    fListed = false;
    BNode::Unset();
}

std::string BDirectory::ChildPath(const char* name) const
{
    // A null name is taken as an empty leaf before the joined path is normalized.
    return BPath::Normalize(Join(PathText(), name != nullptr ? name : ""));
}

bool BDirectory::IsRootDirectory() const
{
    if (InitCheck() != B_OK)
        return false;
    MountEntry mount;
    // Either the file system root or any folder that the mount table lists as a mount point counts
    // as root.
    return PathText() == "/" ||
           (MountTable::FindMountFor(PathText(), &mount) && mount.mountPoint == PathText());
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
    if (path == nullptr || entry == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::string full = path[0] == '/' ? std::string(path) : ChildPath(path);
    // The entry only needs its folder to exist. Its own existence is checked next with lstat, so a
    // dangling link counts as found.
    status_t status = entry->SetTo(full.c_str(), traverse);
    if (status != B_OK)
        return status;
    if (!entry->Exists()) {
        // The caller's entry is left uninitialised rather than pointing at a missing name.
        entry->Unset();
        return B_ENTRY_NOT_FOUND;
    }
    return B_OK;
}

bool BDirectory::Contains(const char* path) const
{
    BEntry entry;
    return FindEntry(path, &entry) == B_OK;
}

status_t BDirectory::ListEntries()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::vector<std::string> names;
    // Names are read into a local vector, so a failed listing leaves the previous snapshot and
    // cursor untouched.
    status_t status = SystemCalls::ListFolder(PathText().c_str(), &names);
    if (status != B_OK)
        return status;
    fNames = std::move(names);
    fCursor = 0;
    fListed = true;
    return B_OK;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    // Lists lazily on the first call after SetTo, Unset or a move.
    if (!fListed) {
        status_t status = ListEntries();
        if (status != B_OK)
            return status;
    }
    if (fCursor >= fNames.size())
        return B_ENTRY_NOT_FOUND;
    // The cursor advances before the entry is set. A name that fails SetTo is therefore skipped on
    // the next call, not retried.
    return entry->SetTo(Join(PathText(), fNames[fCursor++]).c_str(), traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    BEntry entry;
    status_t status = GetNextEntry(&entry);
    if (status != B_OK)
        return status;
    return entry.GetRef(ref);
}

status_t BDirectory::Rewind()
{
    // Re-reads the folder instead of only resetting the cursor, so names added or removed since
    // the last listing show up.
    return ListEntries();
}

int32 BDirectory::CountEntries() const
{
    // Errors are returned in place of the count. The count comes from its own listing and leaves
    // the walk's snapshot and cursor untouched.
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::vector<std::string> names;
    status_t status = SystemCalls::ListFolder(PathText().c_str(), &names);
    if (status != B_OK)
        return status;
    return int32(names.size());
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    // Opens read-write with creation. Without failIfExists an existing file is truncated to zero
    // length; with it, the open fails when the name already exists.
    uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
    std::string full = path[0] == '/' ? std::string(path) : ChildPath(path);
    BFile local;
    // With a null file, the new file is opened into a local object that goes away on return, so
    // only the created file remains.
    BFile* target = file != nullptr ? file : &local;
    return target->SetTo(full.c_str(), mode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::string full = path[0] == '/' ? std::string(path) : ChildPath(path);
    // The folder is opened into dir only after MakeFolder has succeeded.
    status_t status = SystemCalls::MakeFolder(full.c_str(), 0777);
    if (status != B_OK)
        return status;
    return dir != nullptr ? dir->SetTo(full.c_str()) : B_OK;
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
    if (path == nullptr || linkToPath == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::string full = path[0] == '/' ? std::string(path) : ChildPath(path);
    // linkToPath is stored in the link exactly as given. A relative target is therefore resolved
    // by the system against the link's own folder.
    status_t status = SystemCalls::Symlink(linkToPath, full.c_str());
    if (status != B_OK)
        return status;
    return link != nullptr ? link->SetTo(full.c_str()) : B_OK;
}

// Entries, files and paths made from a folder, and an entry's folder, are made here,
// where the folder and they are known.

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
    SetTo(dir, leaf, normalize);
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
    Unset();
    if (dir == nullptr || dir->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    // Delegates to the path-based overload, with the folder's path as the base and leaf as given.
    return SetTo(dir->PathText().c_str(), leaf, normalize);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
    SetTo(dir, path, openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
    Unset();
    if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr)
        return SetInitStatus(B_BAD_VALUE);
    // An absolute path ignores dir.
    if (path[0] == '/')
        return SetTo(path, openMode);
    return SetTo(dir->ChildPath(path).c_str(), openMode);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
    SetTo(dir, path, traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
    Unset();
    if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr)
        return fStatus = B_BAD_VALUE;
    if (path[0] == '/')
        return SetTo(path, traverse);
    // The parts are joined without normalizing here; the path-based SetTo normalizes the result
    // and checks its lengths.
    return SetTo(Join(dir->PathText(), path).c_str(), traverse);
}

status_t BEntry::GetParent(BDirectory* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // The root has no parent folder.
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    // For "/a/b" the parent opened is "/a"; for "/a" it is "/".
    return parent->SetTo(ParentOf(fPath).c_str());
}

status_t BEntry::MoveTo(const BDirectory* dir, const char* path, bool clobber)
{
    if (dir == nullptr || dir->InitCheck() != B_OK)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    // Without a name the current leaf is kept, so moving "/x/f" into folder "/y" targets "/y/f".
    std::string leaf = path != nullptr ? std::string(path) : LeafOf(fPath);
    // An absolute name ignores dir. Rename then normalizes the target and handles clobber.
    std::string target = leaf[0] == '/' ? leaf : Join(dir->PathText(), leaf);
    return Rename(target.c_str(), clobber);
}
