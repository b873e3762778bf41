#include "TreeOps.h"

#include "Node.h"

#include "AttributeStore.h"
#include "StopContext.h"
#include "SystemCalls.h"
#include "TypeConstants.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kUserPrefix = "user.haiku.";
constexpr const char* kInternalPrefix = "user.velquor.";
constexpr size_t kChunk = 8 * 1024 * 1024;
constexpr size_t kBufferSize = 1024 * 1024;

// An owned file descriptor.
class Fd
{
public:
    explicit Fd(int fd = -1) : fFd(fd) {}
    ~Fd()
    {
        if (fFd >= 0)
            close(fFd);
    }
    Fd(Fd&& other) noexcept : fFd(other.fFd) { other.fFd = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (fFd >= 0)
                close(fFd);
            fFd = other.fFd;
            other.fFd = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }

private:
    int fFd;
};

status_t Errno()
{
    return StatusFromErrno(errno);
}

std::string Join(const std::string& folder, const std::string& leaf)
{
    if (folder.empty())
        return leaf;
    return folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Opens the folder holding path's last component and names that component; paths
// longer than the system's limit are opened one component at a time.
status_t OpenParent(const std::string& rawPath, Fd* parent, std::string* leaf)
{
    std::string path = Trimmed(rawPath);
    if (path.empty() || path == "/")
        return B_BAD_VALUE;
    size_t slash = path.rfind('/');
    *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf->empty() || *leaf == "." || *leaf == "..")
        return B_BAD_VALUE;
    std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
    if (folder.size() < PATH_MAX) {
        *parent = Fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return parent->Valid() ? B_OK : Errno();
    }
    Fd current(open(folder[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t start = folder[0] == '/' ? 1 : 0;
    while (current.Valid() && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        current = Fd(openat(current.Get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!current.Valid())
        return Errno();
    *parent = std::move(current);
    return B_OK;
}

bool StatAt(int folder, const std::string& leaf, struct stat* st)
{
    return fstatat(folder, leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The names in an open folder, read before anything in it changes.
status_t ListNames(int folder, std::vector<std::string>* names)
{
    int copy = dup(folder);
    if (copy < 0)
        return Errno();
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return Errno();
    }
    rewinddir(dir);
    errno = 0;
    while (struct dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names->push_back(entry->d_name);
        errno = 0;
    }
    status_t status = errno != 0 ? Errno() : B_OK;
    closedir(dir);
    return status;
}

// Removes the contents of an open folder, deepest first.
status_t RemoveContents(int folder)
{
    StopContext::Checkpoint();
    std::vector<std::string> names;
    status_t result = ListNames(folder, &names);
    for (const std::string& name : names) {
        struct stat st;
        if (!StatAt(folder, name, &st))
            continue;
        if (S_ISDIR(st.st_mode)) {
            Fd child(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            status_t status = child.Valid() ? RemoveContents(child.Get()) : Errno();
            if (status == B_OK && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                status = Errno();
            if (result == B_OK)
                result = status;
        } else if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT && result == B_OK) {
            result = Errno();
        }
    }
    return result;
}

status_t RemoveAt(int parent, const std::string& leaf)
{
    struct stat st;
    if (!StatAt(parent, leaf, &st))
        return errno == ENOENT ? B_OK : Errno();
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parent, leaf.c_str(), 0) == 0 || errno == ENOENT ? B_OK : Errno();
    Fd folder(openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return Errno();
    status_t status = RemoveContents(folder.Get());
    if (status != B_OK)
        return status;
    return unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) == 0 ? B_OK : Errno();
}

// Records of the platform's store whose nodes a change at root may replace or remove:
// after the change, a record whose path no longer names that node is forgotten.
void ForgetGone(const std::vector<AttributeStore::Record>& records)
{
    for (const auto& record : records) {
        struct stat st;
        if (lstat(record.path.c_str(), &st) == 0 && st.st_dev == record.device &&
            st.st_ino == record.inode)
            continue;
        AttributeStore::Forget(record);
    }
}

std::string Rebased(const std::string& path, const std::string& oldRoot, const std::string& newRoot)
{
    return newRoot + path.substr(oldRoot.size());
}

// Copying one tree.
class Copier
{
public:
    status_t CopyAt(int sourceParent, const std::string& sourceLeaf, int targetParent,
                    const std::string& targetLeaf, const std::string& targetPath);

private:
    status_t CopyData(int from, int to);
    status_t CopyAttributes(int from, int to, const struct stat& st, const std::string& path);
    status_t CopyFolder(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                        int targetParent, const std::string& targetLeaf,
                        const std::string& targetPath);
    void Own(int fd, const struct stat& st);
};

status_t Copier::CopyData(int from, int to)
{
    bool plain = false;
    for (;;) {
        StopContext::Checkpoint();
        ssize_t copied = plain ? -1 : copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return B_OK;
        if (copied > 0)
            continue;
        if (!plain && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                       errno == EOPNOTSUPP || errno == EBADF)) {
            plain = true;
            break;
        }
        if (errno == EINTR)
            continue;
        return Errno();
    }
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        StopContext::Checkpoint();
        ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Errno();
        if (got == 0)
            return B_OK;
        size_t done = 0;
        while (done < size_t(got)) {
            ssize_t wrote = write(to, buffer.data() + done, size_t(got) - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return wrote < 0 ? Errno() : B_IO_ERROR;
            done += size_t(wrote);
        }
    }
}

// Carries every extended attribute; the platform's own attributes that the target's file
// system refuses go to the fallback store, others (security labels) are kept where the
// system lets them be.
status_t Copier::CopyAttributes(int from, int to, const struct stat& st, const std::string& path)
{
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size <= 0)
        return size < 0 && errno != ENOTSUP && errno != EOPNOTSUPP ? Errno() : B_OK;
    std::vector<char> names(size_t(size) + 1);
    size = flistxattr(from, names.data(), names.size());
    if (size < 0)
        return Errno();
    status_t result = B_OK;
    for (ssize_t at = 0; at < size; at += ssize_t(strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<uint8> value(static_cast<size_t>(length));
        length = fgetxattr(from, name, value.data(), value.size());
        if (length < 0)
            continue;
        value.resize(size_t(length));
        if (fsetxattr(to, name, value.data(), value.size(), 0) == 0)
            continue;
        int error = errno;
        std::string_view key(name);
        bool user = key.starts_with(kUserPrefix);
        bool internal = key.starts_with(kInternalPrefix);
        if (!user && !internal)
            continue;
        if ((error == ENOTSUP || error == EOPNOTSUPP || error == E2BIG || error == ENOSPC) &&
            value.size() >= 4) {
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
            type_code type = uint32(value[0]) | uint32(value[1]) << 8 | uint32(value[2]) << 16 |
                             uint32(value[3]) << 24;
            std::vector<uint8> data(value.begin() + 4, value.end());
            status_t status = AttributeStore::Put(st, path, decoded, internal, type, &data);
            if (status != B_OK && result == B_OK)
                result = status;
            continue;
        }
        if (result == B_OK)
            result = StatusFromErrno(error);
    }
    return result;
}

void Copier::Own(int fd, const struct stat& st)
{
    // Only a process allowed to give files away keeps their owners.
    if (fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)!fchown(fd, uid_t(-1), st.st_gid);
}

status_t Copier::CopyFolder(int sourceParent, const std::string& sourceLeaf, const struct stat& st,
                            int targetParent, const std::string& targetLeaf,
                            const std::string& targetPath)
{
    Fd from(
        openat(sourceParent, sourceLeaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.Valid())
        return Errno();
    struct stat existing;
    if (StatAt(targetParent, targetLeaf, &existing) && !S_ISDIR(existing.st_mode)) {
        if (unlinkat(targetParent, targetLeaf.c_str(), 0) != 0)
            return Errno();
    }
    if (mkdirat(targetParent, targetLeaf.c_str(), 0700) != 0 && errno != EEXIST)
        return Errno();
    Fd to(
        openat(targetParent, targetLeaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!to.Valid())
        return Errno();
    std::vector<std::string> names;
    status_t result = ListNames(from.Get(), &names);
    for (const std::string& name : names) {
        if (result != B_OK)
            break;
        result = CopyAt(from.Get(), name, to.Get(), name, Join(targetPath, name));
    }
    if (result != B_OK)
        return result;
    struct stat made;
    if (fstat(to.Get(), &made) != 0)
        return Errno();
    result = CopyAttributes(from.Get(), to.Get(), made, targetPath);
    Own(to.Get(), st);
    if (fchmod(to.Get(), st.st_mode & 07777) != 0 && result == B_OK)
        result = Errno();
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(to.Get(), times) != 0 && result == B_OK)
        result = Errno();
    return result;
}

status_t Copier::CopyAt(int sourceParent, const std::string& sourceLeaf, int targetParent,
                        const std::string& targetLeaf, const std::string& targetPath)
{
    struct stat st;
    if (!StatAt(sourceParent, sourceLeaf, &st))
        return Errno();
    if (S_ISDIR(st.st_mode))
        return CopyFolder(sourceParent, sourceLeaf, st, targetParent, targetLeaf, targetPath);

    // Anything else replaces what stands at the target, unless that is a real folder.
    struct stat existing;
    if (StatAt(targetParent, targetLeaf, &existing)) {
        if (S_ISDIR(existing.st_mode))
            return B_IS_A_DIRECTORY;
        if (unlinkat(targetParent, targetLeaf.c_str(), 0) != 0)
            return Errno();
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : 0) + PATH_MAX);
        ssize_t length =
            readlinkat(sourceParent, sourceLeaf.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0)
            return Errno();
        buffer[size_t(length)] = '\0';
        if (symlinkat(buffer.data(), targetParent, targetLeaf.c_str()) != 0)
            return Errno();
        if (fchownat(targetParent, targetLeaf.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) !=
            0)
            (void)!fchownat(targetParent, targetLeaf.c_str(), uid_t(-1), st.st_gid,
                            AT_SYMLINK_NOFOLLOW);
        utimensat(targetParent, targetLeaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return B_OK;
    }

    if (!S_ISREG(st.st_mode)) {
        // Fifos and device nodes are made anew; sockets cannot be copied.
        if (S_ISSOCK(st.st_mode))
            return B_UNSUPPORTED;
        if (mknodat(targetParent, targetLeaf.c_str(), st.st_mode & (S_IFMT | 07777), st.st_rdev) !=
            0)
            return Errno();
        fchownat(targetParent, targetLeaf.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
        utimensat(targetParent, targetLeaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return B_OK;
    }

    Fd from(openat(sourceParent, sourceLeaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.Valid())
        return Errno();
    Fd to(openat(targetParent, targetLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to.Valid())
        return Errno();
    status_t result = CopyData(from.Get(), to.Get());
    if (result != B_OK)
        return result;
    struct stat made;
    if (fstat(to.Get(), &made) != 0)
        return Errno();
    result = CopyAttributes(from.Get(), to.Get(), made, targetPath);
    Own(to.Get(), st);
    if (fchmod(to.Get(), st.st_mode & 07777) != 0 && result == B_OK)
        result = Errno();
    if (futimens(to.Get(), times) != 0 && result == B_OK)
        result = Errno();
    return result;
}

using StringAttributes = std::vector<std::pair<std::string, std::string>>;

// The extended attribute's value for a platform string attribute.
std::vector<uint8> EncodedValue(const std::string& value)
{
    const uint32 type = B_STRING_TYPE;
    std::vector<uint8> bytes(4 + value.size());
    for (size_t i = 0; i < 4; i++)
        bytes[i] = uint8(type >> (8 * i));
    for (size_t i = 0; i < value.size(); i++)
        bytes[4 + i] = uint8(value[i]);
    return bytes;
}

class Tagger
{
public:
    Tagger(const StringAttributes& attributes,
           const std::function<void(const std::string&)>& visited)
        : fVisited(visited), fStoreExists(access(AttributeStore::Folder().c_str(), F_OK) == 0)
    {
        for (const auto& [name, value] : attributes)
            fEncoded.push_back({ExtendedAttributeName(name), name, EncodedValue(value)});
    }

    status_t TagAt(int parent, const std::string& leaf, const std::string& path)
    {
        StopContext::Checkpoint();
        struct stat st;
        if (!StatAt(parent, leaf, &st))
            return Errno();
        if (S_ISLNK(st.st_mode))
            return Done(StoreAll(st, path), path);
        int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        if (S_ISDIR(st.st_mode))
            flags |= O_DIRECTORY;
        else if (!S_ISREG(st.st_mode))
            flags = O_PATH | O_NOFOLLOW | O_CLOEXEC; // fifos and devices are never opened
        Fd node(openat(parent, leaf.c_str(), flags));
        if (!node.Valid())
            return Errno();
        status_t result =
            Done(WriteAll(node.Get(), st, path, S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)), path);
        if (!S_ISDIR(st.st_mode))
            return result;
        std::vector<std::string> names;
        status_t status = ListNames(node.Get(), &names);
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
    struct Encoded {
        std::string key;
        std::string name;
        std::vector<uint8> value;
    };

    status_t Done(status_t status, const std::string& path)
    {
        if (status == B_OK && fVisited)
            fVisited(path);
        return status;
    }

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
        if (!open)
            return StoreAll(st, path);
        status_t result = B_OK;
        for (const Encoded& attribute : fEncoded) {
            if (fsetxattr(fd, attribute.key.c_str(), attribute.value.data(), attribute.value.size(),
                          0) == 0) {
                // A value kept earlier in the fallback store must not linger.
                if (fStoreExists)
                    AttributeStore::Put(st, path, attribute.name, false, 0, nullptr);
                continue;
            }
            int error = errno;
            status_t status;
            if (error == ENOTSUP || error == EOPNOTSUPP || error == E2BIG || error == ENOSPC) {
                std::vector<uint8> data(attribute.value.begin() + 4, attribute.value.end());
                status = AttributeStore::Put(st, path, attribute.name, false, B_STRING_TYPE, &data);
                fStoreExists = fStoreExists || status == B_OK;
            } else {
                status = StatusFromErrno(error);
            }
            if (result == B_OK)
                result = status;
        }
        return result;
    }

    const std::function<void(const std::string&)>& fVisited;
    std::vector<Encoded> fEncoded;
    bool fStoreExists;
};

} // namespace

status_t TreeOps::Tag(const std::string& rawPath, const StringAttributes& attributes,
                      const std::function<void(const std::string&)>& visited)
{
    std::string path = Trimmed(rawPath);
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    Tagger tagger(attributes, visited);
    return tagger.TagAt(parent.Get(), leaf, path);
}

bool TreeOps::Exists(const std::string& path)
{
    Fd parent;
    std::string leaf;
    struct stat st;
    if (Trimmed(path) == "/")
        return true;
    return OpenParent(path, &parent, &leaf) == B_OK && StatAt(parent.Get(), leaf, &st);
}

status_t TreeOps::Copy(const std::string& rawSource, const std::string& rawTarget)
{
    std::string source = Trimmed(rawSource);
    std::string target = Trimmed(rawTarget);
    Fd sourceParent, targetParent;
    std::string sourceLeaf, targetLeaf;
    status_t status = OpenParent(source, &sourceParent, &sourceLeaf);
    if (status == B_OK)
        status = OpenParent(target, &targetParent, &targetLeaf);
    if (status != B_OK)
        return status;
    struct stat sourceStat;
    if (!StatAt(sourceParent.Get(), sourceLeaf, &sourceStat))
        return Errno();
    struct stat targetStat;
    bool existed = StatAt(targetParent.Get(), targetLeaf, &targetStat);
    if (existed && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
        return B_BAD_VALUE; // a tree copied onto itself
    if (S_ISDIR(sourceStat.st_mode) && (target.compare(0, source.size() + 1, source + "/") == 0))
        return B_BAD_VALUE; // a folder copied into itself would never end

    std::vector<AttributeStore::Record> replaced;
    if (existed)
        replaced = AttributeStore::Under(target);
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(source);

    Copier copier;
    try {
        status =
            copier.CopyAt(sourceParent.Get(), sourceLeaf, targetParent.Get(), targetLeaf, target);
    } catch (const WorkerStopped&) {
        if (!existed)
            RemoveAt(targetParent.Get(), targetLeaf);
        ForgetGone(replaced);
        throw;
    }
    ForgetGone(replaced);
    if (status != B_OK) {
        if (!existed)
            RemoveAt(targetParent.Get(), targetLeaf);
        return status;
    }
    for (const auto& record : stored) {
        std::string path = Rebased(record.path, source, target);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        status_t written = AttributeStore::Write(st, path, record.attributes);
        if (written != B_OK && status == B_OK)
            status = written;
    }
    if (status != B_OK && !existed)
        RemoveAt(targetParent.Get(), targetLeaf);
    return status;
}

status_t TreeOps::Rename(const std::string& rawSource, const std::string& rawTarget)
{
    std::string source = Trimmed(rawSource);
    std::string target = Trimmed(rawTarget);
    Fd sourceParent, targetParent;
    std::string sourceLeaf, targetLeaf;
    status_t status = OpenParent(source, &sourceParent, &sourceLeaf);
    if (status == B_OK)
        status = OpenParent(target, &targetParent, &targetLeaf);
    if (status != B_OK)
        return status;
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(source);
    int result = renameat2(sourceParent.Get(), sourceLeaf.c_str(), targetParent.Get(),
                           targetLeaf.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // The file system cannot refuse atomically: check, then rename.
        struct stat st;
        if (StatAt(targetParent.Get(), targetLeaf, &st))
            return B_FILE_EXISTS;
        result = renameat(sourceParent.Get(), sourceLeaf.c_str(), targetParent.Get(),
                          targetLeaf.c_str());
    }
    if (result != 0)
        return Errno();
    for (const auto& record : stored) {
        struct stat st = {};
        st.st_dev = record.device;
        st.st_ino = record.inode;
        AttributeStore::Rename(st, record.path, Rebased(record.path, source, target));
    }
    return B_OK;
}

status_t TreeOps::Move(const std::string& rawSource, const std::string& rawTarget)
{
    std::string source = Trimmed(rawSource);
    std::string target = Trimmed(rawTarget);
    if (source == target)
        return Exists(source) ? B_OK : B_ENTRY_NOT_FOUND;
    Fd sourceParent, targetParent;
    std::string sourceLeaf, targetLeaf;
    status_t status = OpenParent(source, &sourceParent, &sourceLeaf);
    if (status == B_OK)
        status = OpenParent(target, &targetParent, &targetLeaf);
    if (status != B_OK)
        return status;
    struct stat sourceStat;
    if (!StatAt(sourceParent.Get(), sourceLeaf, &sourceStat))
        return Errno();
    std::vector<AttributeStore::Record> stored = AttributeStore::Under(source);
    std::vector<AttributeStore::Record> replaced;
    if (Exists(target))
        replaced = AttributeStore::Under(target);
    if (renameat(sourceParent.Get(), sourceLeaf.c_str(), targetParent.Get(), targetLeaf.c_str()) ==
        0) {
        ForgetGone(replaced);
        for (const auto& record : stored) {
            struct stat st = {};
            st.st_dev = record.device;
            st.st_ino = record.inode;
            AttributeStore::Rename(st, record.path, Rebased(record.path, source, target));
        }
        return B_OK;
    }
    if (errno != EXDEV)
        return Errno();

    // Across file systems: the source goes only once its copy is complete.
    status = Copy(source, target);
    if (status != B_OK)
        return status;
    status = RemoveAt(sourceParent.Get(), sourceLeaf);
    for (const auto& record : stored) {
        struct stat st;
        if (lstat(record.path.c_str(), &st) != 0 || st.st_ino != record.inode ||
            st.st_dev != record.device)
            AttributeStore::Forget(record);
    }
    return status;
}

status_t TreeOps::Remove(const std::string& rawPath)
{
    std::string path = Trimmed(rawPath);
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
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

status_t TreeOps::Link(const std::string& target, const std::string& rawLinkPath)
{
    std::string linkPath = Trimmed(rawLinkPath);
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(linkPath, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat existing;
    bool existed = StatAt(parent.Get(), leaf, &existing);
    if (existed && S_ISDIR(existing.st_mode))
        return B_IS_A_DIRECTORY;
    std::vector<AttributeStore::Record> replaced;
    if (existed)
        replaced = AttributeStore::Under(linkPath);
    // Made under a private name and renamed over the old entry in one step.
    std::string temporary;
    for (int attempt = 0;; attempt++) {
        temporary = ".vq-link-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (symlinkat(target.c_str(), parent.Get(), temporary.c_str()) == 0)
            break;
        if (errno != EEXIST || attempt > 1000)
            return Errno();
    }
    if (renameat(parent.Get(), temporary.c_str(), parent.Get(), leaf.c_str()) != 0) {
        status = Errno();
        unlinkat(parent.Get(), temporary.c_str(), 0);
        return status;
    }
    ForgetGone(replaced);
    return B_OK;
}

status_t TreeOps::Stat(const std::string& path, struct stat* st)
{
    if (Trimmed(path) == "/")
        return lstat("/", st) == 0 ? B_OK : Errno();
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    return StatAt(parent.Get(), leaf, st) ? B_OK : Errno();
}

status_t TreeOps::List(const std::string& path, std::vector<std::string>* names)
{
    names->clear();
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    Fd folder(openat(parent.Get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return Errno();
    return ListNames(folder.Get(), names);
}

status_t TreeOps::RemoveEntry(const std::string& rawPath)
{
    std::string path = Trimmed(rawPath);
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat st;
    if (!StatAt(parent.Get(), leaf, &st))
        return Errno();
    if (unlinkat(parent.Get(), leaf.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return Errno();
    AttributeStore::Remove(st, path);
    return B_OK;
}

status_t TreeOps::ReadString(const std::string& rawPath, const std::string& name,
                             std::string* value)
{
    std::string path = Trimmed(rawPath);
    Fd parent;
    std::string leaf;
    status_t status = OpenParent(path, &parent, &leaf);
    if (status != B_OK)
        return status;
    struct stat st;
    if (!StatAt(parent.Get(), leaf, &st))
        return Errno();
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        Fd node(
            openat(parent.Get(), leaf.c_str(), S_ISDIR(st.st_mode) ? flags | O_DIRECTORY : flags));
        if (!node.Valid())
            return Errno();
        std::string key = ExtendedAttributeName(name);
        ssize_t length = fgetxattr(node.Get(), key.c_str(), nullptr, 0);
        if (length >= 4) {
            std::vector<char> bytes(static_cast<size_t>(length));
            length = fgetxattr(node.Get(), key.c_str(), bytes.data(), bytes.size());
            if (length >= 4) {
                value->assign(bytes.data() + 4, size_t(length) - 4);
                return B_OK;
            }
        }
        if (length < 0 && errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP)
            return Errno();
    }
    std::vector<AttributeStore::Attribute> stored;
    status = AttributeStore::Read(st, path, &stored);
    if (status != B_OK)
        return status;
    for (const auto& attribute : stored) {
        if (attribute.name == name && !attribute.internal) {
            value->assign(attribute.data.begin(), attribute.data.end());
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}
