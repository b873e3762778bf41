/*
 * Performs file tree operations (copy, rename, move, remove, symbolic link, tag, walk and prune)
 * through descriptors of open parent folders, and keeps the platform's fallback attribute store
 * (AttributeStore) in step with the nodes each change creates, moves or removes. Each public
 * TreeOps method trims its path, opens the folder holding the last component with OpenParent, and
 * then works relative to that descriptor, mostly with no-follow flags. Before a change, the store
 * records under the affected paths are gathered with AttributeStore::Under. Afterwards they are
 * carried to the new paths, rewritten for copies, or forgotten where their node no longer stands
 * at its path. Copier, Tagger and Walker each recurse over one tree, calling
 * StopContext::Checkpoint as they go and TreeStep after each completed step.
 */
#include "TreeOps.h"

#include "Node.h"

#include "AttributeStore.h"
#include "Environment.h"
#include "StopContext.h"
#include "SystemCalls.h"
#include "TypeConstants.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

// Extended attribute names that carry platform attributes start with one of these two prefixes.
// CopyAttributes strips the prefix to get the store's attribute name, and it marks names with the
// second prefix as internal.
constexpr const char* kUserPrefix = "user.haiku.";
constexpr const char* kInternalPrefix = "user.velquor.";
// Bytes asked of each CopyRange call (8 MiB) in the in-kernel copy loop of CopyData.
constexpr size_t kChunk = 8 * 1024 * 1024;
// Size of the read-and-write buffer (1 MiB) that CopyData uses when CopyRange is unsupported.
constexpr size_t kBufferSize = 1024 * 1024;

// Flags for every folder opened here; callers add O_NOFOLLOW where a link at the last component
// must not be followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Puts exactly one slash between folder and leaf when folder has none at its end. Join("/d", "a")
// and Join("/d/", "a") both give "/d/a", Join("/", "a") gives "/a", and an empty folder returns
// leaf unchanged.
std::string Join(const std::string& folder, const std::string& leaf)
{
    if (folder.empty())
        return leaf;
    return folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

// Drops trailing slashes but keeps a lone root: "/a//" becomes "/a", "///" becomes "/", and an
// empty string stays empty.
std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Opens the folder holding path's last component and names that component; paths
// longer than the system's limit are opened one component at a time.
status_t OpenParent(const std::string& rawPath, FileDescriptor* parent, std::string* leaf)
{
    std::string path = Trimmed(rawPath);
    // "/" has no parent to open, so callers that accept the root (Exists, Stat, OpenFolder) test
    // for it before calling here.
    if (path.empty() || path == "/")
        return B_BAD_VALUE;
    size_t slash = path.rfind('/');
    *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf->empty() || *leaf == "." || *leaf == "..")
        return B_BAD_VALUE;
    // A bare name lives in the working folder and a name right below the root lives in "/". So "a"
    // gives folder "." and "/a" gives "/", while "/x/y" gives folder "/x" with leaf "y".
    std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
    // Below PATH_MAX the folder is opened in one call. Otherwise the loop starts at the root or
    // the working folder and opens each component relative to the previous descriptor, using the
    // same flags.
    if (folder.size() < PATH_MAX)
        return SystemCalls::Open(folder.c_str(), kFolderFlags, parent);
    FileDescriptor current;
    status_t status = SystemCalls::Open(folder[0] == '/' ? "/" : ".", kFolderFlags, &current);
    size_t start = folder[0] == '/' ? 1 : 0;
    while (status == B_OK && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        std::string component = folder.substr(start, end - start);
        start = end + 1;
        // Empty components from doubled slashes and "." components are skipped; every other
        // component, ".." included, is opened as written.
        if (component.empty() || component == ".")
            continue;
        FileDescriptor next;
        status = SystemCalls::OpenAt(current.Get(), component.c_str(), kFolderFlags, &next);
        // current always holds the deepest folder opened so far; the loop ends at the first
        // failing OpenAt, and that status is returned.
        current = std::move(next);
    }
    if (status != B_OK)
        return status;
    *parent = std::move(current);
    return B_OK;
}

// Stats the entry leaf of the open folder without following a final symbolic link, so a link is
// reported as the link itself.
status_t StatAt(int folder, const std::string& leaf, struct stat* st)
{
    return SystemCalls::GetStatAt(folder, leaf.c_str(), AT_SYMLINK_NOFOLLOW, st);
}

// One step of a tree operation done: a rename (before the stored attributes follow the
// renamed nodes), an entry copied into a folder's copy, or an entry removed from a folder.
// For fault-injection tests, VELQUOR_TEST_KILL_AFTER_TREE_STEPS=N makes the process kill
// itself (SIGKILL) right after its Nth step.
void TreeStep()
{
    // Read once, on the first step in the process; an unset, zero, negative or non-numeric value
    // leaves killing off.
    static const long killAfter = [] {
        std::string value;
        return Environment::Get("VELQUOR_TEST_KILL_AFTER_TREE_STEPS", &value)
                   ? strtol(value.c_str(), nullptr, 10)
                   : 0L;
    }();
    // Shared by every thread and every tree operation, so it counts all steps since the process
    // started.
    static std::atomic<long> steps{0};
    if (killAfter > 0 && ++steps >= killAfter)
        SystemCalls::RaiseSignal(SIGKILL);
}

// The names in an open folder, read before anything in it changes.
status_t ListNames(int folder, std::vector<std::string>* names)
{
    return SystemCalls::ListFolderAt(folder, names);
}

// Removes the contents of an open folder, deepest first.
status_t RemoveContents(int folder)
{
    // Checkpoint runs once per folder level, before the listing. Copy and Remove catch
    // WorkerStopped around their walks so they can tidy the store before rethrowing.
    StopContext::Checkpoint();
    std::vector<std::string> names;
    // A listing failure becomes the result, but whatever names were returned are still removed.
    status_t result = ListNames(folder, &names);
    for (const std::string& name : names) {
        struct stat st;
        // An entry that can no longer be stated, such as one removed meanwhile, is skipped without
        // affecting the result.
        if (StatAt(folder, name, &st) != B_OK)
            continue;
        if (S_ISDIR(st.st_mode)) {
            FileDescriptor child;
            // With O_NOFOLLOW, the open fails if a link took the folder's place after the stat, so
            // the recursion stays inside the tree.
            status_t status =
                SystemCalls::OpenAt(folder, name.c_str(), kFolderFlags | O_NOFOLLOW, &child);
            if (status == B_OK)
                status = RemoveContents(child.Get());
            if (status == B_OK)
                status = SystemCalls::UnlinkAt(folder, name.c_str(), AT_REMOVEDIR);
            if (status == B_OK)
                TreeStep();
            // For a subfolder, the first failure of any kind, a missing entry included, becomes
            // the result; the remaining names are still tried.
            if (result == B_OK)
                result = status;
        } else {
            status_t status = SystemCalls::UnlinkAt(folder, name.c_str(), 0);
            if (status == B_OK)
                TreeStep();
            // A file that vanished before its unlink counts as removed. Other failures are kept,
            // but only the first one.
            if (status != B_OK && status != B_ENTRY_NOT_FOUND && result == B_OK)
                result = status;
        }
    }
    return result;
}

// Removes the entry leaf of parent and, for a folder, everything under it; an entry that is
// already gone counts as success.
status_t RemoveAt(int parent, const std::string& leaf)
{
    struct stat st;
    status_t status = StatAt(parent, leaf, &st);
    if (status != B_OK)
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    if (!S_ISDIR(st.st_mode)) {
        status = SystemCalls::UnlinkAt(parent, leaf.c_str(), 0);
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    FileDescriptor folder;
    // Opened without following links, so a link that replaced the folder after the stat fails here
    // instead of having its target emptied.
    status = SystemCalls::OpenAt(parent, leaf.c_str(), kFolderFlags | O_NOFOLLOW, &folder);
    if (status != B_OK)
        return status;
    // The folder itself is unlinked only when all of its contents went. Otherwise the contents'
    // first error is returned, and whatever was already removed stays removed.
    status = RemoveContents(folder.Get());
    if (status != B_OK)
        return status;
    return SystemCalls::UnlinkAt(parent, leaf.c_str(), AT_REMOVEDIR);
}

// Records of the platform's store whose nodes a change at root may replace or remove:
// after the change, a record whose path no longer names that node is forgotten.
void ForgetGone(const std::vector<AttributeStore::Record>& records)
{
    // A record is kept only while GetLinkStat on its path finds the same device and inode; a
    // missing path, or a different node there, makes the record forgotten.
    for (const auto& record : records) {
        struct stat st;
        if (SystemCalls::GetLinkStat(record.path.c_str(), &st) == B_OK &&
            st.st_dev == record.device && st.st_ino == record.inode)
            continue;
        AttributeStore::Forget(record);
    }
}

// Replaces the leading oldRoot of path with newRoot, so path must start with oldRoot.
// Rebased("/a/b/c", "/a/b", "/x") gives "/x/c", and a path equal to oldRoot gives newRoot.
std::string Rebased(const std::string& path, const std::string& oldRoot, const std::string& newRoot)
{
    return newRoot + path.substr(oldRoot.size());
}

// Copying one tree.
class Copier
{
public:
    // Copies entry sourceLeaf of sourceParent to targetLeaf of targetParent, recursing through
    // folders. targetPath is the target's full path: it keys store records and builds the
    // children's paths.
    status_t CopyAt(int sourceParent, const std::string& sourceLeaf, int targetParent,
                    const std::string& targetLeaf, const std::string& targetPath);

private:
    // A symbolic link, a fifo or device node, and a regular file, made anew at the target.
    status_t CopyLink(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                      int targetParent, const std::string& targetLeaf);
    status_t MakeNode(const struct stat& st, int targetParent, const std::string& targetLeaf);
    status_t CopyFile(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                      int targetParent, const std::string& targetLeaf,
                      const std::string& targetPath);
    status_t CopyData(int from, int to);
    status_t CopyAttributes(int from, int to, const struct stat& st, const std::string& path);
    status_t CopyFolder(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                        int targetParent, const std::string& targetLeaf,
                        const std::string& targetPath);
    // The copy's attributes, owner, mode and times from the source's; the first failure
    // is returned after all were tried.
    status_t FinishCopy(int from, int to, const struct stat& st, const std::string& targetPath);
    void Own(int fd, const struct stat& st);
};

// Copies with in-kernel CopyRange in kChunk steps until a call copies nothing. An interruption
// retries, B_UNSUPPORTED switches to the read/write loop below, and any other failure is returned.
status_t Copier::CopyData(int from, int to)
{
    for (;;) {
        StopContext::Checkpoint();
        size_t copied = 0;
        status_t status = SystemCalls::CopyRange(from, to, kChunk, &copied);
        if (status == B_OK && copied == 0)
            return B_OK;
        if (status == B_OK || status == B_INTERRUPTED)
            continue;
        if (status == B_UNSUPPORTED)
            break;
        return status;
    }
    // The fallback allocates one kBufferSize buffer and writes each read in full before reading
    // again; a zero-byte read ends the copy.
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        StopContext::Checkpoint();
        size_t got = 0;
        status_t status = SystemCalls::Read(from, buffer.data(), buffer.size(), &got);
        if (status != B_OK)
            return status;
        if (got == 0)
            return B_OK;
        status = SystemCalls::WriteFull(to, buffer.data(), got);
        if (status != B_OK)
            return status;
    }
}

// Carries every extended attribute; the platform's own attributes that the target's file
// system refuses go to the fallback store, others (security labels) are kept where the
// system lets them be.
status_t Copier::CopyAttributes(int from, int to, const struct stat& st, const std::string& path)
{
    std::vector<std::string> names;
    // A node or file system without attribute support has nothing to carry, so a B_UNSUPPORTED
    // listing counts as success.
    status_t listed = SystemCalls::ListAttributes(from, &names);
    if (listed != B_OK)
        return listed == B_UNSUPPORTED ? B_OK : SystemCalls::PlainStatus(listed);
    status_t result = B_OK;
    for (const std::string& name : names) {
        std::vector<uint8> value;
        // An attribute that cannot be read, such as one removed since the listing, is skipped
        // silently.
        if (SystemCalls::GetAttribute(from, name.c_str(), &value) != B_OK)
            continue;
        status_t error = SystemCalls::SetAttribute(to, name.c_str(), value.data(), value.size());
        if (error == B_OK)
            continue;
        std::string_view key(name);
        bool user = key.starts_with(kUserPrefix);
        bool internal = key.starts_with(kInternalPrefix);
        // When an attribute without either platform prefix is refused, it is dropped and the
        // result is left untouched.
        if (!user && !internal)
            continue;
        // The file system cannot keep this value: the fallback store takes it.
        if ((error == B_UNSUPPORTED || error == B_DEVICE_FULL) && value.size() >= 4) {
            // The name after the prefix is decoded: "%\" stands for "/" and "%%" for "%", so
            // "a%\b%%c" becomes "a/b%c". A "%" followed by anything else, or at the end, is kept
            // as is.
            std::string encoded(key.substr(user ? strlen(kUserPrefix) : strlen(kInternalPrefix)));
            std::string decoded;
            for (size_t i = 0; i < encoded.size(); i++) {
                if (encoded[i] == '%' && i + 1 < encoded.size() &&
                    (encoded[i + 1] == '\\' || encoded[i + 1] == '%')) {
                    decoded += encoded[i + 1] == '\\' ? '/' : '%';
                    i++;
                } else {
                    decoded += encoded[i];
                }
            }
            // The value's first four bytes hold the type code, least significant byte first: bytes
            // 01 02 00 00 give 0x201. The bytes after them are the attribute's data.
            type_code type = uint32(value[0]) | uint32(value[1]) << 8 | uint32(value[2]) << 16 |
                             uint32(value[3]) << 24;
            std::vector<uint8> data(value.begin() + 4, value.end());
            // st is the copy's own stat, passed in from FinishCopy, so the record is filed under
            // the new node and targetPath.
            status_t status = AttributeStore::Put(st, path, decoded, internal, type, &data);
            if (status != B_OK && result == B_OK)
                result = status;
            continue;
        }
        // Any other refusal of a platform attribute, or a refused value shorter than four bytes,
        // sets the result if none is set yet; copying then goes on with the next name.
        if (result == B_OK)
            result = SystemCalls::PlainStatus(error);
    }
    return result;
}

// When the full change is refused, the second call passes uid_t(-1). That keeps the current owner
// and tries to set only the source's group, and a failure of that call is ignored.
void Copier::Own(int fd, const struct stat& st)
{
    // Only a process allowed to give files away keeps their owners.
    if (SystemCalls::ChangeOwner(fd, st.st_uid, st.st_gid) != B_OK)
        SystemCalls::ChangeOwner(fd, uid_t(-1), st.st_gid);
}

// Merges into whatever folder already stands at the target: a non-folder there is unlinked first,
// and an existing folder is reused as it is.
status_t Copier::CopyFolder(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                            int targetParent, const std::string& targetLeaf,
                            const std::string& targetPath)
{
    FileDescriptor from;
    status_t status =
        SystemCalls::OpenAt(sourceParent, sourceLeaf.c_str(), kFolderFlags | O_NOFOLLOW, &from);
    if (status != B_OK)
        return status;
    struct stat existing;
    if (StatAt(targetParent, targetLeaf, &existing) == B_OK && !S_ISDIR(existing.st_mode)) {
        status = SystemCalls::UnlinkAt(targetParent, targetLeaf.c_str(), 0);
        if (status != B_OK)
            return status;
    }
    // Made 0700 so only the owner can reach it while it fills. FinishCopy applies the source's
    // mode, owner and times only after every child is in place, so creating the children does not
    // disturb the copied modification time.
    status = SystemCalls::MakeFolderAt(targetParent, targetLeaf.c_str(), 0700);
    if (status != B_OK && status != B_FILE_EXISTS)
        return status;
    FileDescriptor to;
    status = SystemCalls::OpenAt(targetParent, targetLeaf.c_str(), kFolderFlags | O_NOFOLLOW, &to);
    if (status != B_OK)
        return status;
    std::vector<std::string> names;
    status_t result = ListNames(from.Get(), &names);
    for (const std::string& name : names) {
        // The first failing child stops this folder's copy and is returned without FinishCopy,
        // leaving the partly filled folder behind.
        if (result != B_OK)
            break;
        result = CopyAt(from.Get(), name, to.Get(), name, Join(targetPath, name));
        // Each fully copied entry counts as one tree step.
        if (result == B_OK)
            TreeStep();
    }
    if (result != B_OK)
        return result;
    return FinishCopy(from.Get(), to.Get(), st, targetPath);
}

// Stats the source without following links and dispatches on its type: folders are merged, and
// everything else replaces a non-folder target.
status_t Copier::CopyAt(int sourceParent, const std::string& sourceLeaf, int targetParent,
                        const std::string& targetLeaf, const std::string& targetPath)
{
    struct stat st;
    status_t status = StatAt(sourceParent, sourceLeaf, &st);
    if (status != B_OK)
        return status;
    if (S_ISDIR(st.st_mode))
        return CopyFolder(sourceParent, sourceLeaf, st, targetParent, targetLeaf, targetPath);

    // Anything else replaces what stands at the target, unless that is a real folder.
    struct stat existing;
    if (StatAt(targetParent, targetLeaf, &existing) == B_OK) {
        // A folder at the target is never replaced by a non-folder; the copy fails with
        // B_IS_A_DIRECTORY instead.
        if (S_ISDIR(existing.st_mode))
            return B_IS_A_DIRECTORY;
        status = SystemCalls::UnlinkAt(targetParent, targetLeaf.c_str(), 0);
        if (status != B_OK)
            return status;
    }
    if (S_ISLNK(st.st_mode))
        return CopyLink(sourceParent, sourceLeaf, st, targetParent, targetLeaf);
    if (!S_ISREG(st.st_mode))
        return MakeNode(st, targetParent, targetLeaf);
    return CopyFile(sourceParent, sourceLeaf, st, targetParent, targetLeaf, targetPath);
}

// Recreates the link with the same contents, then tries the owner (falling back to the group) and
// the times on the link itself. Those last steps cannot fail the copy.
status_t Copier::CopyLink(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                          int targetParent, const std::string& targetLeaf)
{
    const char* target = targetLeaf.c_str();
    std::string linked;
    status_t status = SystemCalls::ReadLinkAt(sourceParent, sourceLeaf.c_str(), &linked);
    if (status == B_OK)
        status = SystemCalls::SymlinkAt(linked.c_str(), targetParent, target);
    if (status != B_OK)
        return status;
    if (SystemCalls::ChangeOwnerAt(targetParent, target, st.st_uid, st.st_gid,
                                   AT_SYMLINK_NOFOLLOW) != B_OK)
        SystemCalls::ChangeOwnerAt(targetParent, target, uid_t(-1), st.st_gid, AT_SYMLINK_NOFOLLOW);
    // Index 0 is the access time and index 1 the modification time.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    SystemCalls::SetTimesAt(targetParent, target, times, AT_SYMLINK_NOFOLLOW);
    return B_OK;
}

status_t Copier::MakeNode(const struct stat& st, int targetParent, const std::string& targetLeaf)
{
    // Fifos and device nodes are made anew; sockets cannot be copied.
    if (S_ISSOCK(st.st_mode))
        return B_UNSUPPORTED;
    const char* target = targetLeaf.c_str();
    // The mode keeps both the file type bits and the permission bits, so MakeNodeAt creates the
    // same kind of node, and st_rdev gives a device node its device number.
    status_t status =
        SystemCalls::MakeNodeAt(targetParent, target, st.st_mode & (S_IFMT | 07777), st.st_rdev);
    if (status != B_OK)
        return status;
    // Unlike the other copies there is no group-only fallback here, and failures of owner and
    // times are ignored.
    SystemCalls::ChangeOwnerAt(targetParent, target, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    SystemCalls::SetTimesAt(targetParent, target, times, AT_SYMLINK_NOFOLLOW);
    return B_OK;
}

status_t Copier::CopyFile(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                          int targetParent, const std::string& targetLeaf,
                          const std::string& targetPath)
{
    FileDescriptor from;
    // With O_NOFOLLOW the open fails if the source was swapped for a link after CopyAt stated it.
    status_t status = SystemCalls::OpenAt(sourceParent, sourceLeaf.c_str(),
                                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC, &from);
    if (status != B_OK)
        return status;
    FileDescriptor to;
    // CopyAt already unlinked any earlier file, so O_EXCL creates a fresh node, and the create
    // fails if another entry appeared meanwhile. The 0600 mode holds until FinishCopy sets the
    // source's mode.
    status = SystemCalls::OpenAt(targetParent, targetLeaf.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, &to, 0600);
    if (status != B_OK)
        return status;
    status_t result = CopyData(from.Get(), to.Get());
    // A failed data copy leaves the partial file in place and returns before attributes, owner and
    // mode are applied.
    if (result != B_OK)
        return result;
    return FinishCopy(from.Get(), to.Get(), st, targetPath);
}

status_t Copier::FinishCopy(int from, int to, const struct stat& st, const std::string& targetPath)
{
    struct stat made;
    // The copy is stated first so that store records for attributes the file system refuses are
    // keyed by the new node.
    status_t status = SystemCalls::GetFileStat(to, &made);
    if (status != B_OK)
        return status;
    status_t result = CopyAttributes(from, to, made, targetPath);
    // Ownership goes before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits. Its failure does not enter the result.
    Own(to, st);
    status = SystemCalls::ChangeMode(to, st.st_mode & 07777);
    if (status != B_OK && result == B_OK)
        result = status;
    // Times are set last, after every other change to the copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    status = SystemCalls::SetTimes(to, times);
    if (status != B_OK && result == B_OK)
        result = status;
    return result;
}

using StringAttributes = std::vector<std::pair<std::string, std::string>>;

// The extended attribute's value for a platform string attribute.
std::vector<uint8> EncodedValue(const std::string& value)
{
    // Layout: four bytes of B_STRING_TYPE, least significant first, followed by the string's bytes
    // with no terminator, so "ab" gives a 6-byte value.
    const uint32 type = B_STRING_TYPE;
    std::vector<uint8> bytes(4 + value.size());
    for (size_t i = 0; i < 4; i++)
        bytes[i] = uint8(type >> (8 * i));
    for (size_t i = 0; i < value.size(); i++)
        bytes[4 + i] = uint8(value[i]);
    return bytes;
}

// Writes one set of string attributes to every node of a tree: as extended attributes where the
// node can hold them, in the fallback store otherwise. The visitor is called for each node whose
// writes all succeeded.
class Tagger
{
public:
    Tagger(const StringAttributes& attributes,
           const std::function<void(const std::string&)>& visited)
        : fVisited(visited),
          fStoreExists(SystemCalls::Access(AttributeStore::Folder().c_str(), F_OK) == B_OK)
    {
        for (const auto& [name, value] : attributes)
            fEncoded.push_back({ExtendedAttributeName(name), name, EncodedValue(value)});
    }

    status_t TagAt(int parent, const std::string& leaf, const std::string& path)
    {
        StopContext::Checkpoint();
        struct stat st;
        status_t status = StatAt(parent, leaf, &st);
        if (status != B_OK)
            return status;
        // Links are not opened: their attributes always go to the store.
        if (S_ISLNK(st.st_mode))
            return Done(StoreAll(st, path), path);
        int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        if (S_ISDIR(st.st_mode))
            flags |= O_DIRECTORY;
        else if (!S_ISREG(st.st_mode))
            flags = O_PATH | O_NOFOLLOW | O_CLOEXEC; // fifos and devices are never opened
        FileDescriptor node;
        // Tagging reads folders: their access times stay as they were placed, where the
        // process may ask for that.
        status = (flags & O_PATH) != 0
                     ? B_PERMISSION_DENIED
                     : SystemCalls::OpenAt(parent, leaf.c_str(), flags | O_NOATIME, &node);
        // For regular files and folders, if O_NOATIME is refused with B_PERMISSION_DENIED, the
        // open is retried without it. For fifos and devices that status is preset, so they are
        // opened only once, with O_PATH.
        if (status == B_PERMISSION_DENIED)
            status = SystemCalls::OpenAt(parent, leaf.c_str(), flags, &node);
        if (status != B_OK)
            return status;
        status_t result =
            Done(WriteAll(node.Get(), st, path, S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)), path);
        if (!S_ISDIR(st.st_mode))
            return result;
        std::vector<std::string> names;
        status = ListNames(node.Get(), &names);
        // A folder's own failure or a listing failure becomes the result, but every child is still
        // tagged; only the first failure is returned.
        if (result == B_OK)
            result = status;
        for (const std::string& name : names) {
            status = TagAt(node.Get(), name, Join(path, name));
            if (result == B_OK)
                result = status;
        }
        return result;
    }

private:
    // key is the extended attribute name, name is the platform attribute name the store uses, and
    // value holds the encoded bytes with their 4-byte type header.
    struct Encoded {
        std::string key;
        std::string name;
        std::vector<uint8> value;
    };

    // Reports path to the visitor only when every write for that node succeeded; an empty visitor
    // is skipped.
    status_t Done(status_t status, const std::string& path)
    {
        if (status == B_OK && fVisited)
            fVisited(path);
        return status;
    }

    // Stores each attribute as non-internal, with the 4-byte header removed. Every attribute is
    // tried, and the first failure is returned.
    status_t StoreAll(const struct stat& st, const std::string& path)
    {
        status_t result = B_OK;
        for (const Encoded& attribute : fEncoded) {
            std::vector<uint8> data(attribute.value.begin() + 4, attribute.value.end());
            status_t status =
                AttributeStore::Put(st, path, attribute.name, false, B_STRING_TYPE, &data);
            if (result == B_OK)
                result = status;
        }
        return result;
    }

    status_t WriteAll(int fd, const struct stat& st, const std::string& path, bool open)
    {
        // Without a usable descriptor everything goes to the store.
        if (!open)
            return StoreAll(st, path);
        status_t result = B_OK;
        for (const Encoded& attribute : fEncoded) {
            status_t status = SystemCalls::SetAttribute(
                fd, attribute.key.c_str(), attribute.value.data(), attribute.value.size());
            if (status == B_OK) {
                // A value kept earlier in the fallback store must not linger.
                if (fStoreExists)
                    AttributeStore::Put(st, path, attribute.name, false, 0, nullptr);
                continue;
            }
            // The file system cannot keep this value: the fallback store takes it.
            if (status == B_UNSUPPORTED || status == B_DEVICE_FULL) {
                std::vector<uint8> data(attribute.value.begin() + 4, attribute.value.end());
                status = AttributeStore::Put(st, path, attribute.name, false, B_STRING_TYPE, &data);
                // Once a Put succeeds the store exists, so later successful writes also clear
                // stale store values.
                fStoreExists = fStoreExists || status == B_OK;
            }
            if (result == B_OK)
                result = SystemCalls::PlainStatus(status);
        }
        return result;
    }

    const std::function<void(const std::string&)>& fVisited;
    std::vector<Encoded> fEncoded;
    bool fStoreExists;
};

// Both ends of a copy, rename or move: the paths without trailing slashes, and the open
// folders holding them with their last components.
struct Ends {
    // source and target are the trimmed paths. Open fills the descriptors and leaves, and every
    // other member relies on them.
    std::string source, target;
    FileDescriptor sourceParent, targetParent;
    std::string sourceLeaf, targetLeaf;

    // The target's parent is opened only if the source's parent opened; the first failure is
    // returned.
    status_t Open(const std::string& rawSource, const std::string& rawTarget)
    {
        source = Trimmed(rawSource);
        target = Trimmed(rawTarget);
        status_t status = OpenParent(source, &sourceParent, &sourceLeaf);
        if (status == B_OK)
            status = OpenParent(target, &targetParent, &targetLeaf);
        return status;
    }
    status_t StatSource(struct stat* st) const
    {
        return StatAt(sourceParent.Get(), sourceLeaf, st);
    }
    status_t StatTarget(struct stat* st) const
    {
        return StatAt(targetParent.Get(), targetLeaf, st);
    }
    // Renames relative to both parent descriptors. A successful rename counts as one tree step,
    // taken before the caller moves any store records.
    status_t Rename(unsigned int flags = 0) const
    {
        status_t status = SystemCalls::RenameAt(sourceParent.Get(), sourceLeaf.c_str(),
                                                targetParent.Get(), targetLeaf.c_str(), flags);
        if (status == B_OK)
            TreeStep();
        return status;
    }
};

// Carries the stored attributes of a tree renamed in place: its nodes are the same ones.
void CarryAttributes(const std::vector<AttributeStore::Record>& stored, const std::string& source,
                     const std::string& target)
{
    // A rename keeps device and inode, so a stat holding just those two identifies each record's
    // node to AttributeStore::Rename.
    for (const auto& record : stored) {
        struct stat st = {};
        st.st_dev = record.device;
        st.st_ino = record.inode;
        AttributeStore::Rename(st, record.path, Rebased(record.path, source, target));
    }
}

// The value of the string attribute name on the entry leaf of the open folder parent:
// its extended attribute, else the fallback store's record.
status_t ReadStringAt(int parent, const std::string& leaf, const struct stat& st,
                      const std::string& path, const std::string& name, std::string* value)
{
    // Only regular files and folders are opened for extended attributes; links, fifos and devices
    // go straight to the store.
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        FileDescriptor node;
        status_t status = SystemCalls::OpenAt(
            parent, leaf.c_str(), S_ISDIR(st.st_mode) ? flags | O_DIRECTORY : flags, &node);
        if (status != B_OK)
            return status;
        std::vector<uint8> bytes;
        status = SystemCalls::GetAttribute(node.Get(), ExtendedAttributeName(name).c_str(), &bytes);
        // A value shorter than the 4-byte header, a missing attribute or a file system without
        // attributes falls through to the store. Any other error is returned.
        if (status == B_OK && bytes.size() >= 4) {
            value->assign(bytes.begin() + 4, bytes.end());
            return B_OK;
        }
        if (status != B_OK && status != B_ENTRY_NOT_FOUND && status != B_UNSUPPORTED)
            return SystemCalls::PlainStatus(status);
    }
    std::vector<AttributeStore::Attribute> stored;
    status_t status = AttributeStore::Read(st, path, &stored);
    if (status != B_OK)
        return status;
    for (const auto& attribute : stored) {
        // The first non-internal store entry with the same name wins; finding none gives
        // B_ENTRY_NOT_FOUND.
        if (attribute.name == name && !attribute.internal) {
            value->assign(attribute.data.begin(), attribute.data.end());
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

// The values of the string attributes names on the node open as fd (-1 when it cannot be
// opened: a link, a fifo), read from its extended attributes, else from the fallback
// store's record; empty where it has none.
void ReadStringsOf(int fd, const struct stat& st, const std::string& path,
                   const std::vector<std::string>& names, std::vector<std::string>* values)
{
    values->assign(names.size(), std::string());
    bool missing = fd < 0;
    // With fd -1 the loop does nothing, and every value comes from the store.
    for (size_t i = 0; i < names.size() && fd >= 0; i++) {
        std::vector<uint8> bytes;
        status_t status =
            SystemCalls::GetAttribute(fd, ExtendedAttributeName(names[i]).c_str(), &bytes);
        if (status == B_OK && bytes.size() >= 4)
            (*values)[i].assign(bytes.begin() + 4, bytes.end());
        else
            missing = true;
    }
    // The store is read only when some value is missing; a value shorter than the header counts as
    // missing.
    if (!missing || names.empty())
        return;
    std::vector<AttributeStore::Attribute> stored;
    if (AttributeStore::Read(st, path, &stored) != B_OK)
        return;
    for (size_t i = 0; i < names.size(); i++) {
        for (const auto& attribute : stored) {
            // Store values fill only slots that are still empty, so an extended attribute takes
            // precedence. With names {a, b} and only a on the node, just b is taken from the
            // store.
            if ((*values)[i].empty() && attribute.name == names[i] && !attribute.internal)
                (*values)[i].assign(attribute.data.begin(), attribute.data.end());
        }
    }
}

// One walk over a tree with open folder handles, for Walk and Prune: each entry is
// opened once, for its attributes and, for a folder, its names.
class Walker
{
public:
    // fAttributes, fVisit and fKept are held by reference or pointer, so the caller's objects must
    // outlive the Walker.
    Walker(const std::vector<std::string>& attributes, const TreeOps::Visitor& visit,
           std::vector<std::string>* kept)
        : fAttributes(attributes), fVisit(visit), fKept(kept)
    {
        // Deep trees hold a descriptor per level.
        static const bool raised [[maybe_unused]] = SystemCalls::RaiseDescriptorLimit() == B_OK;
    }

    // Visits leaf of parent; with prune, removes what is claimed. *gone tells whether
    // the entry is gone afterwards.
    status_t At(int parent, const std::string& leaf, const std::string& path, bool prune,
                bool* gone)
    {
        StopContext::Checkpoint();
        *gone = false;
        struct stat st;
        // An entry that is gone before its stat is skipped as success.
        status_t status = StatAt(parent, leaf, &st);
        if (status != B_OK)
            return status == B_ENTRY_NOT_FOUND ? B_OK : status;
        FileDescriptor node;
        // Folders are always opened, for their names, and regular files only when attributes are
        // asked for. Other nodes stay unopened, so their values come from the store alone. Open
        // failures are ignored here and simply leave node empty.
        if (S_ISDIR(st.st_mode))
            SystemCalls::OpenAt(parent, leaf.c_str(), kFolderFlags | O_NOFOLLOW, &node);
        else if (S_ISREG(st.st_mode) && !fAttributes.empty())
            SystemCalls::OpenAt(parent, leaf.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, &node);
        std::vector<std::string> values;
        ReadStringsOf(node.IsValid() ? node.Get() : -1, st, path, fAttributes, &values);
        // The visitor's answer means "claimed". With prune, claimed entries are removed. In both
        // modes a claimed folder is descended into and an unclaimed one is not.
        bool claimed = fVisit(TreeOps::Visit{path, st, values});
        if (prune && !claimed) {
            if (fKept != nullptr)
                fKept->push_back(path);
            return B_OK;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (!prune)
                return B_OK;
            // The descriptor is closed before the unlink, and the store record goes with the file
            // even when the unlink found it already gone.
            node.Close();
            status = SystemCalls::UnlinkAt(parent, leaf.c_str(), 0);
            if (status != B_OK && status != B_ENTRY_NOT_FOUND)
                return status;
            AttributeStore::Remove(st, path);
            *gone = true;
            return B_OK;
        }
        if (!claimed)
            return B_OK;
        // The descriptor opened above is handed on, so the folder is not opened a second time.
        return Below(parent, leaf, path, st, &node, prune, gone);
    }

private:
    // Visits what is in the claimed folder leaf of parent (node: open on it, or empty);
    // with prune, removes the folder when it was emptied.
    status_t Below(int parent, const std::string& leaf, const std::string& path,
                   const struct stat& st, FileDescriptor* node, bool prune, bool* gone)
    {
        status_t status = B_OK;
        // node is empty when the open in At failed; opening again here lets that failure be
        // reported.
        if (!node->IsValid()) {
            status = SystemCalls::OpenAt(parent, leaf.c_str(), kFolderFlags | O_NOFOLLOW, node);
            if (status != B_OK)
                return status;
        }
        std::vector<std::string> names;
        status_t result = ListNames(node->Get(), &names);
        // A folder counts as emptied only if its listing succeeded and every child reports gone; a
        // folder that was already empty counts as emptied at once.
        bool emptied = result == B_OK;
        for (const std::string& name : names) {
            bool childGone = false;
            status = At(node->Get(), name, Join(path, name), prune, &childGone);
            if (result == B_OK)
                result = status;
            emptied = emptied && childGone;
        }
        // Closed before the folder itself is removed.
        node->Close();
        if (!prune || !emptied)
            return result;
        // Removing an emptied folder can still fail with B_DIRECTORY_NOT_EMPTY if an entry
        // appeared after the listing.
        status = SystemCalls::UnlinkAt(parent, leaf.c_str(), AT_REMOVEDIR);
        if (status == B_OK) {
            AttributeStore::Remove(st, path);
            *gone = true;
        } else if (status != B_DIRECTORY_NOT_EMPTY && result == B_OK) {
            result = status;
        } else if (status == B_DIRECTORY_NOT_EMPTY && fKept != nullptr) {
            // Something arrived in it meanwhile: it stays with what is in it.
            fKept->push_back(path);
        }
        return result;
    }

    const std::vector<std::string>& fAttributes;
    const TreeOps::Visitor& fVisit;
    std::vector<std::string>* fKept;
};

} // namespace

// Tags the node at rawPath and, for a folder, everything under it; the visitor receives each fully
// tagged path.
status_t TreeOps::Tag(const std::string& rawPath, const StringAttributes& attributes,
                      const std::function<void(const std::string&)>& visited)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    Tagger tagger(attributes, visited);
    return tagger.TagAt(parent.Get(), leaf, path);
}

// Any entry counts, a dangling symbolic link included, since the last component is stated without
// following; "/" always exists.
bool TreeOps::Exists(const std::string& path)
{
    FileDescriptor parent;
    std::string leaf;
    struct stat st;
    if (Trimmed(path) == "/")
        return true;
    return OpenParent(path, &parent, &leaf) == B_OK && StatAt(parent.Get(), leaf, &st) == B_OK;
}

status_t TreeOps::Copy(const std::string& rawSource, const std::string& rawTarget)
{
    Ends ends;
    struct stat sourceStat;
    status_t status = ends.Open(rawSource, rawTarget);
    if (status == B_OK)
        status = ends.StatSource(&sourceStat);
    if (status != B_OK)
        return status;
    const std::string& source = ends.source;
    const std::string& target = ends.target;
    struct stat targetStat;
    bool existed = ends.StatTarget(&targetStat) == B_OK;
    // The same device and inode at both ends means the two paths name one node.
    if (existed && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
        return B_BAD_VALUE; // a tree copied onto itself
    // Checked by path: with source "/a", the target "/a/b" starts with "/a/" and is refused, while
    // "/ab" is not.
    if (S_ISDIR(sourceStat.st_mode) && (target.compare(0, source.size() + 1, source + "/") == 0))
        return B_BAD_VALUE; // a folder copied into itself would never end

    // Records are gathered before copying. Those under the target may belong to nodes the copy
    // replaces, and those under the source are rewritten for the copies afterwards.
    std::vector<AttributeStore::Record> replaced;
    if (existed)
        replaced = AttributeStore::Under(target);
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(source);

    Copier copier;
    try {
        status = copier.CopyAt(ends.sourceParent.Get(), ends.sourceLeaf, ends.targetParent.Get(),
                               ends.targetLeaf, target);
    } catch (const WorkerStopped&) {
        // On a stop, a target that did not exist before is removed again. Records of replaced
        // target nodes are dropped either way before the stop propagates.
        if (!existed)
            RemoveAt(ends.targetParent.Get(), ends.targetLeaf);
        ForgetGone(replaced);
        throw;
    }
    // Forgotten after success and failure alike, since a failed copy may still have replaced
    // nodes.
    ForgetGone(replaced);
    if (status != B_OK) {
        if (!existed)
            RemoveAt(ends.targetParent.Get(), ends.targetLeaf);
        return status;
    }
    // Each source record is written for whichever node now stands at its rebased path, looked up
    // without following links; paths the copy did not produce are skipped.
    for (const auto& record : stored) {
        std::string path = Rebased(record.path, source, target);
        struct stat st;
        if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK)
            continue;
        status_t written = AttributeStore::Write(st, path, record.attributes);
        if (written != B_OK && status == B_OK)
            status = written;
    }
    // Only a target created by this call is removed on failure; a pre-existing folder keeps
    // whatever was merged into it.
    if (status != B_OK && !existed)
        RemoveAt(ends.targetParent.Get(), ends.targetLeaf);
    return status;
}

status_t TreeOps::Rename(const std::string& rawSource, const std::string& rawTarget)
{
    Ends ends;
    status_t status = ends.Open(rawSource, rawTarget);
    if (status != B_OK)
        return status;
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(ends.source);
    // RENAME_NOREPLACE makes the rename fail when the target exists, instead of replacing it.
    status = ends.Rename(RENAME_NOREPLACE);
    if (status == B_BAD_VALUE) {
        // The file system cannot refuse atomically: check, then rename.
        struct stat st;
        if (ends.StatTarget(&st) == B_OK)
            return B_FILE_EXISTS;
        status = ends.Rename();
    }
    if (status != B_OK)
        return status;
    // Store records move only after the rename succeeded, taken from the snapshot made before it.
    CarryAttributes(stored, ends.source, ends.target);
    return B_OK;
}

// Updates the store for a rename already made: nothing on disk changes, and only records whose
// node now stands at the rebased path are moved.
void TreeOps::FollowRename(const std::string& rawSource, const std::string& rawTarget)
{
    std::string source = Trimmed(rawSource);
    std::string target = Trimmed(rawTarget);
    if (source.empty() || target.empty() || source == target)
        return;
    std::vector<AttributeStore::Record> moved;
    for (AttributeStore::Record& record : AttributeStore::Under(source)) {
        struct stat st;
        std::string path = Rebased(record.path, source, target);
        if (SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK && st.st_dev == record.device &&
            st.st_ino == record.inode)
            moved.push_back(std::move(record));
    }
    CarryAttributes(moved, source, target);
}

status_t TreeOps::Move(const std::string& rawSource, const std::string& rawTarget)
{
    // Moving a path onto itself changes nothing; it succeeds when the path exists.
    if (Trimmed(rawSource) == Trimmed(rawTarget))
        return Exists(Trimmed(rawSource)) ? B_OK : B_ENTRY_NOT_FOUND;
    Ends ends;
    struct stat sourceStat;
    status_t status = ends.Open(rawSource, rawTarget);
    if (status == B_OK)
        status = ends.StatSource(&sourceStat);
    if (status != B_OK)
        return status;
    const std::string& source = ends.source;
    const std::string& target = ends.target;
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(source);
    std::vector<AttributeStore::Record> replaced;
    // Records under the target are gathered only when something stands there, so that nodes the
    // rename replaces can be forgotten.
    if (Exists(target))
        replaced = AttributeStore::Under(target);
    // A plain rename, which may replace the target.
    status = ends.Rename();
    if (status == B_OK) {
        ForgetGone(replaced);
        CarryAttributes(stored, source, target);
        return B_OK;
    }
    // Only a rename across file systems falls back to copying; any other failure is returned.
    if (status != B_CROSS_DEVICE_LINK)
        return status;

    // Across file systems: the source goes only once its copy is complete.
    status = Copy(source, target);
    if (status != B_OK)
        return status;
    // Copy has already written the source's records for the new nodes. After the source is
    // removed, records whose path no longer holds their node are forgotten, and the removal's
    // status is returned.
    status = RemoveAt(ends.sourceParent.Get(), ends.sourceLeaf);
    for (const auto& record : stored) {
        struct stat st;
        if (SystemCalls::GetLinkStat(record.path.c_str(), &st) != B_OK ||
            st.st_ino != record.inode || st.st_dev != record.device)
            AttributeStore::Forget(record);
    }
    return status;
}

// Removes rawPath and its whole tree; a missing parent folder counts as success, like a missing
// entry does in RemoveAt.
status_t TreeOps::Remove(const std::string& rawPath)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    // Records under path are gathered before removal and forgotten afterwards where their node is
    // gone, on success, failure and stop alike; a partial removal keeps the records of what
    // survived.
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(path);
    try {
        status = RemoveAt(parent.Get(), leaf);
    } catch (const WorkerStopped&) {
        ForgetGone(stored);
        throw;
    }
    ForgetGone(stored);
    return status;
}

// Creates or replaces a symbolic link at rawLinkPath pointing at target; an existing folder there
// is refused.
status_t TreeOps::Link(const std::string& target, const std::string& rawLinkPath)
{
    std::string linkPath = Trimmed(rawLinkPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(linkPath, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat existing;
    bool existed = StatAt(parent.Get(), leaf, &existing) == B_OK;
    if (existed && S_ISDIR(existing.st_mode))
        return B_IS_A_DIRECTORY;
    std::vector<AttributeStore::Record> replaced;
    if (existed)
        replaced = AttributeStore::Under(linkPath);
    // Made under a private name and renamed over the old entry in one step.
    std::string temporary;
    for (int attempt = 0;; attempt++) {
        // The private name combines the process id and the attempt number. A name already taken
        // moves on to the next attempt, up to 1002 tries, and any other error ends the call.
        temporary =
            ".vq-link-" + std::to_string(SystemCalls::ProcessId()) + "-" + std::to_string(attempt);
        status = SystemCalls::SymlinkAt(target.c_str(), parent.Get(), temporary.c_str());
        if (status == B_OK)
            break;
        if (status != B_FILE_EXISTS || attempt > 1000)
            return status;
    }
    // The rename replaces a non-folder at leaf in one step; if it fails, the temporary link is
    // removed.
    status = SystemCalls::RenameAt(parent.Get(), temporary.c_str(), parent.Get(), leaf.c_str());
    if (status != B_OK) {
        SystemCalls::UnlinkAt(parent.Get(), temporary.c_str(), 0);
        return status;
    }
    // Records of the replaced entry are forgotten only once the link has taken its place.
    ForgetGone(replaced);
    return B_OK;
}

status_t TreeOps::Stat(const std::string& path, struct stat* st)
{
    // The root is stated directly because OpenParent rejects "/"; any other path is stated without
    // following a final link.
    if (Trimmed(path) == "/")
        return SystemCalls::GetLinkStat("/", st);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    return StatAt(parent.Get(), leaf, st);
}

// Lists the folder at path. A symbolic link at the last component is not followed, so opening it
// fails.
status_t TreeOps::List(const std::string& path, std::vector<std::string>* names)
{
    names->clear();
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    FileDescriptor folder;
    status = SystemCalls::OpenAt(parent.Get(), leaf.c_str(), kFolderFlags | O_NOFOLLOW, &folder);
    if (status != B_OK)
        return status;
    return ListNames(folder.Get(), names);
}

// Removes a single entry, so a folder must already be empty; the store record is removed only on
// success.
status_t TreeOps::RemoveEntry(const std::string& rawPath)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat st;
    status = StatAt(parent.Get(), leaf, &st);
    if (status == B_OK)
        status = SystemCalls::UnlinkAt(parent.Get(), leaf.c_str(),
                                       S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    if (status != B_OK)
        return status;
    AttributeStore::Remove(st, path);
    return B_OK;
}

status_t TreeOps::Walk(const std::string& rawPath, const std::vector<std::string>& attributes,
                       const Visitor& visit)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    Walker walker(attributes, visit, nullptr);
    bool gone = false;
    // The walk starts at the entry itself, which the visitor sees first; gone is not read
    // afterwards.
    return walker.At(parent.Get(), leaf, path, false, &gone);
}

status_t TreeOps::Prune(const std::string& rawPath, const std::vector<std::string>& attributes,
                        const Visitor& claim, std::vector<std::string>* kept)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    // A missing parent folder means there is nothing to prune.
    if (status != B_OK)
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    Walker walker(attributes, claim, kept);
    bool gone = false;
    return walker.At(parent.Get(), leaf, path, true, &gone);
}

status_t TreeOps::ReadString(const std::string& rawPath, const std::string& name,
                             std::string* value)
{
    std::string path = Trimmed(rawPath);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat st;
    status = StatAt(parent.Get(), leaf, &st);
    if (status != B_OK)
        return status;
    // The node is stated without following a final link, so a link's attribute is read from the
    // store.
    return ReadStringAt(parent.Get(), leaf, st, path, name, value);
}

status_t TreeOps::OpenFolder(const std::string& path, FileDescriptor* folder)
{
    // Unlike List, a symbolic link at the last component is followed, since O_NOFOLLOW is not
    // added.
    if (Trimmed(path) == "/")
        return SystemCalls::Open("/", kFolderFlags, folder);
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    return SystemCalls::OpenAt(parent.Get(), leaf.c_str(), kFolderFlags, folder);
}

// mode is passed to MakeFolderAt unchanged; OpenParent trims the path itself.
status_t TreeOps::MakeFolder(const std::string& path, mode_t mode)
{
    FileDescriptor parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    return SystemCalls::MakeFolderAt(parent.Get(), leaf.c_str(), mode);
}
