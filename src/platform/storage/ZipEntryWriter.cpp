/*
 * Writes zip entries one at a time into a folder given by descriptor, refusing names and links
 * that would reach outside it. Write checks the entry and opens its parent by walking the name's
 * components from the folder descriptor without following links. The last parent opened is cached
 * so that neighbouring entries reuse it. Write then hands the entry to the file, link or folder
 * writer. Files get their data, attributes, mode and times at once. Folders only queue their mode
 * and times in fFolders, and FinishFolders applies them deepest first once every entry is written;
 * each path made is kept in fMade with its entry's index.
 */
#include "ZipEntryWriter.h"

#include "NodeTagger.h"
#include "StopContext.h"
#include "SystemCalls.h"
#include "TypeIdentifier.h"
#include "ZipReader.h"

#include <algorithm>

namespace
{

// The components of a stored name; "" and "." components are dropped.
std::vector<std::string> Components(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Running until start passes the end lets the text after the last slash count: "a//./b/" gives
    // "a" and "b", with the empty and "." pieces dropped. Only '/' separates here.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string part = name.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

// Joins the first count parts: for {"a", "b", "c"} and count 2 the result is "a/b".
std::string JoinParts(const std::vector<std::string>& parts, size_t count)
{
    std::string joined;
    for (size_t i = 0; i < count; i++) {
        if (i > 0)
            joined += '/';
        joined += parts[i];
    }
    return joined;
}

bool IsLinkAt(int folder, const char* leaf)
{
    struct stat facts;
    // The link itself is examined, not its target; a name that cannot be examined counts as no
    // link.
    return SystemCalls::GetStatAt(folder, leaf, AT_SYMLINK_NOFOLLOW, &facts) == B_OK &&
           S_ISLNK(facts.st_mode);
}

void FillTimes(const ZipEntryInfo& entry, struct timespec times[2])
{
    // An archive that records no access time gets the modification time for both, as the
    // archiving tools do when they unpack.
    times[1].tv_sec = time_t(entry.modifiedSeconds);
    times[1].tv_nsec = entry.modifiedNanoseconds;
    // times[0] is the access time and times[1] the modification time, the order SetTimes takes
    // them in.
    times[0] = times[1];
    if (entry.accessedKnown) {
        times[0].tv_sec = time_t(entry.accessedSeconds);
        times[0].tv_nsec = entry.accessedNanoseconds;
    }
}

// Files keep their permission bits; set-user-ID and set-group-ID bits never arrive (an
// archive must not hand out privileges). Folders keep the sticky bit too, so a shared
// folder that only lets owners remove their entries stays one.
constexpr uint32 kKeptModeBits = 0777;
constexpr uint32 kKeptFolderModeBits = 0777 | S_ISVTX;
// Writes all size bytes; a file that takes none is on a full device.
status_t WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // A write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped.
    while (size > 0) {
        size_t count = 0;
        status_t status = SystemCalls::Write(fd, bytes, size, &count);
        if (status != B_OK)
            return status;
        if (count == 0)
            return B_DEVICE_FULL;
        bytes += count;
        size -= count;
    }
    return B_OK;
}

// O_NOFOLLOW makes opening a link fail rather than pass through it, and O_DIRECTORY makes a file
// fail with B_NOT_A_DIRECTORY; _StepInto tells these cases apart.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

// The folder descriptor is borrowed: nothing here closes fFolderFd.
ZipEntryWriter::ZipEntryWriter(int folderFd, const std::string& folderPath,
                               const NodeTagger& tagger, const DataFunction& observer, int worker)
    : fFolderFd(folderFd),
      fFolderPath(folderPath),
      fTagger(tagger),
      fObserver(observer),
      fWorker(worker)
{
}

ZipEntryWriter::~ZipEntryWriter()
{
    _ForgetParent();
}

void ZipEntryWriter::_ForgetParent()
{
    // For a top-level entry the cached parent is the unpacking folder itself, which must stay
    // open.
    if (fParentFd >= 0 && fParentFd != fFolderFd)
        SystemCalls::Close(fParentFd);
    fParentFd = -1;
    fParentParts.clear();
}

// Refuses empty and absolute names, any ".." component split at either slash (so "a\..\b" is
// refused but "a/..b" passes), and names with no component left, such as "./".
bool ZipEntryWriter::IsSafeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return !Components(name).empty();
}

status_t ZipEntryWriter::_Refuse(const std::string& name, const char* why)
{
    fError = "the entry \"" + name + "\" " + why;
    return B_NOT_ALLOWED;
}

status_t ZipEntryWriter::_Failed(const std::string& name, status_t error)
{
    fError = "the entry \"" + name + "\" could not be written";
    return error;
}

// Unsafe names and unwritable kinds answer B_NOT_ALLOWED; an encrypted entry or a file without a
// usable size answers B_BAD_DATA, marking the archive as damaged.
status_t ZipEntryWriter::Check(const ZipEntryInfo& entry)
{
    if (!IsSafeName(entry.name))
        return _Refuse(entry.name, "would land outside the folder it is unpacked into");
    if (entry.encrypted) {
        fError = "the entry \"" + entry.name + "\" is encrypted: the archive is damaged";
        return B_BAD_DATA;
    }
    if (entry.kind == ZipEntryInfo::kOther)
        return _Refuse(entry.name, "is neither a file, a folder nor a link");
    if (entry.kind == ZipEntryInfo::kFile && (!entry.sizeKnown || entry.size < 0)) {
        fError = "the entry \"" + entry.name + "\" declares no size: the archive is damaged";
        return B_BAD_DATA;
    }
    return B_OK;
}

status_t ZipEntryWriter::Write(ZipReader& reader, const ZipEntryInfo& entry, uint64 index,
                               const std::function<void()>& afterPiece)
{
    // Set first so that folders made on the way to the parent are recorded under this entry's
    // index too.
    fIndex = index;
    status_t status = Check(entry);
    int parent = -1;
    std::string leaf;
    if (status == B_OK)
        status = _OpenParent(entry.name, &parent, &leaf);
    if (status != B_OK)
        return status;
    switch (entry.kind) {
    case ZipEntryInfo::kFile:
        return _WriteFile(reader, entry, parent, leaf, afterPiece);
    case ZipEntryInfo::kLink:
        return _WriteLink(entry, parent, leaf);
    default:
        return _MakeFolder(entry, parent, leaf);
    }
}

status_t ZipEntryWriter::_OpenParent(const std::string& name, int* fd, std::string* leaf)
{
    // Check has made sure the name has at least one component, so back() has an element.
    std::vector<std::string> parts = Components(name);
    *leaf = parts.back();
    parts.pop_back();
    // The cached descriptor stays owned by the cache; callers never close it.
    if (fParentFd >= 0 && parts == fParentParts) {
        *fd = fParentFd;
        return B_OK;
    }
    // Entries come folder by folder: a folder below the last one is reached from there.
    size_t from = 0;
    int start = fFolderFd;
    // With "a" cached, "a/b/c.txt" gives parts {"a", "b"}, so the walk starts at the cached
    // descriptor and opens only "b".
    if (fParentFd >= 0 && parts.size() > fParentParts.size() &&
        std::equal(fParentParts.begin(), fParentParts.end(), parts.begin())) {
        from = fParentParts.size();
        start = fParentFd;
    }
    int opened = -1;
    status_t status = _WalkFrom(start, parts, from, true, &opened);
    // The walk's fError holds only the reason; the entry name goes in front of it.
    if (status != B_OK) {
        fError = "the entry \"" + name + "\" " + fError;
        return status;
    }
    // The walk answers a descriptor of its own (it duplicates when it did not move), so closing
    // the old cache cannot close the new parent.
    _ForgetParent();
    fParentFd = opened;
    fParentParts = std::move(parts);
    *fd = fParentFd;
    return B_OK;
}

status_t ZipEntryWriter::_WalkFrom(int start, const std::vector<std::string>& parts, size_t from,
                                   bool create, int* fd)
{
    int current = start;
    for (size_t i = from; i < parts.size(); i++) {
        int next = -1;
        status_t status = _StepInto(current, parts, i, create, &next);
        // Each descriptor opened along the way is closed once the next one is open or the step
        // failed; start stays open for its owner.
        if (current != start)
            SystemCalls::Close(current);
        if (status != B_OK)
            return status;
        current = next;
    }
    if (current == start && start == fParentFd) {
        // Reached no further than the cached folder: answer a descriptor of its own.
        FileDescriptor copy;
        status_t status = SystemCalls::Duplicate(start, &copy);
        if (status != B_OK)
            return status;
        current = copy.Release();
    }
    *fd = current;
    return B_OK;
}

status_t ZipEntryWriter::_StepInto(int current, const std::vector<std::string>& parts,
                                   size_t index, bool create, int* next)
{
    const char* part = parts[index].c_str();
    FileDescriptor opened;
    bool made = false;
    status_t error = SystemCalls::OpenAt(current, part, kFolderFlags, &opened);
    // FinishFolders walks with create false, so there a missing folder is an error rather than
    // made.
    if (error == B_ENTRY_NOT_FOUND && create) {
        // Another writer may make the same folder meanwhile: then it is taken as it stands.
        status_t status = SystemCalls::MakeFolderAt(current, part, 0777);
        if (status != B_OK && status != B_FILE_EXISTS) {
            fError = "could not be written (a folder could not be made)";
            return status;
        }
        made = status == B_OK;
        error = SystemCalls::OpenAt(current, part, kFolderFlags, &opened);
    }
    // A link in the way is refused, a file in the way is refused as B_NOT_ALLOWED, and any other
    // failure passes its status on.
    if (error != B_OK) {
        if (IsLinkAt(current, part)) {
            fError = "would be written through a symbolic link";
            return B_NOT_ALLOWED;
        }
        fError = error == B_NOT_A_DIRECTORY ? "would be written below a file"
                                            : "could not be written (a folder could not be opened)";
        return error == B_NOT_A_DIRECTORY ? B_NOT_ALLOWED : error;
    }
    // Only a folder this step made is tagged and recorded; one that already stood is left alone.
    // Implied folders never join fFolders, so they keep the mode they were made with.
    if (made) {
        // A folder the names imply is the unpacking's own entry like any other.
        const std::string name = JoinParts(parts, index + 1);
        if (!fTagger.IsEmpty() &&
            (error = fTagger.TagOpen(opened.Get(), fFolderPath + "/" + name,
                                     TypeIdentifier::kDirectoryType)) != B_OK) {
            fError = "could not be written (a folder could not be given its attributes)";
            return error;
        }
        fMade.emplace_back(fIndex, name);
    }
    *next = opened.Release();
    return B_OK;
}

status_t ZipEntryWriter::_MakeRoomFor(int parent, const std::string& leaf, const std::string& name)
{
    struct stat facts;
    // A missing name is already room. A folder is refused; a file or link in the way is removed.
    status_t status = SystemCalls::GetStatAt(parent, leaf.c_str(), AT_SYMLINK_NOFOLLOW, &facts);
    if (status != B_OK)
        return status == B_ENTRY_NOT_FOUND ? B_OK : _Failed(name, status);
    if (S_ISDIR(facts.st_mode))
        return _Refuse(name, "would replace a folder");
    status = SystemCalls::UnlinkAt(parent, leaf.c_str(), 0);
    if (status != B_OK)
        return _Failed(name, status);
    return B_OK;
}

status_t ZipEntryWriter::_WriteFile(ZipReader& reader, const ZipEntryInfo& entry, int parent,
                                    const std::string& leaf,
                                    const std::function<void()>& afterPiece)
{
    // Made new, never opened through what is there: only a name already taken needs a look.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor file;
    // O_EXCL with O_NOFOLLOW fails on any name already there, a link included, so nothing is
    // written through it. The file is the owner's alone until _CloseFile sets its mode.
    status_t status = SystemCalls::OpenAt(parent, leaf.c_str(), kCreate, &file, 0600);
    if (status == B_FILE_EXISTS) {
        // Unlike a link entry, a file never replaces a link: one in its place is refused.
        if (IsLinkAt(parent, leaf.c_str()))
            return _Refuse(entry.name, "would be written through a symbolic link");
        if ((status = _MakeRoomFor(parent, leaf, entry.name)) != B_OK)
            return status;
        // If another writer takes the name again in between, this open fails and the entry fails.
        status = SystemCalls::OpenAt(parent, leaf.c_str(), kCreate, &file, 0600);
    }
    if (status != B_OK)
        return _Failed(entry.name, status);
    std::string head;
    if ((status = _WriteData(reader, entry, file.Get(), afterPiece, &head)) != B_OK)
        return status;
    if ((status = _CloseFile(entry, file.Get(), head)) != B_OK)
        return status;
    // A late write error shows when the file is closed.
    if ((status = file.Close()) != B_OK)
        return _Failed(entry.name, status);
    // Recorded only once the close succeeded, so fMade lists no file whose data failed.
    fMade.emplace_back(fIndex, entry.name);
    return B_OK;
}

status_t ZipEntryWriter::_WriteData(ZipReader& reader, const ZipEntryInfo& entry, int fd,
                                    const std::function<void()>& afterPiece, std::string* head)
{
    uint64 written = 0;
    const uint64 declared = uint64(entry.size);
    while (true) {
        StopContext::Checkpoint();
        const void* data = nullptr;
        size_t size = 0;
        // A piece of size 0 marks the end of the entry's data.
        status_t status = reader.ReadData(&data, &size);
        if (status != B_OK) {
            fError = "the archive " + reader.ErrorText() + " at \"" + entry.name + "\"";
            return status;
        }
        if (size == 0)
            break;
        // A file longer than it said it was is a bomb or a damaged archive: nothing past the
        // declared size reaches the disk.
        if (size > declared - written) {
            fError = "the entry \"" + entry.name + "\" holds more data than the " +
                     std::to_string(declared) + " bytes it declares";
            return B_BAD_DATA;
        }
        // The observer sees each piece before it is written, and a final call with no data only
        // after the full length has been checked.
        if (fObserver)
            fObserver(fWorker, entry, data, size);
        // Only the first kSniffLength bytes are kept for type sniffing, and only when the tagger
        // wants types.
        if (fTagger.Types() && head->size() < TypeIdentifier::kSniffLength)
            head->append(static_cast<const char*>(data),
                         std::min(size, TypeIdentifier::kSniffLength - head->size()));
        if ((status = WriteAll(fd, data, size)) != B_OK)
            return _Failed(entry.name, status);
        written += size;
        if (afterPiece)
            afterPiece();
    }
    if (written != declared) {
        fError = "the entry \"" + entry.name + "\" holds less data than the " +
                 std::to_string(declared) + " bytes it declares";
        return B_BAD_DATA;
    }
    if (fObserver)
        fObserver(fWorker, entry, nullptr, 0);
    return B_OK;
}

status_t ZipEntryWriter::_CloseFile(const ZipEntryInfo& entry, int fd, const std::string& head)
{
    // The attributes go on while the file is still writable by its owner.
    status_t status = B_OK;
    if (!fTagger.IsEmpty()) {
        // Without types the tag gets an empty type string.
        const std::string type = fTagger.Types() ? TypeIdentifier::Sniff(head.data(), head.size())
                                                 : std::string();
        if ((status = fTagger.TagOpen(fd, fFolderPath + "/" + entry.name, type)) != B_OK)
            return _Failed(entry.name, status);
    }
    // Set-user-ID and set-group-ID bits are cut off here: 04755 becomes 0755.
    if ((status = SystemCalls::ChangeMode(fd, entry.mode & kKeptModeBits)) != B_OK)
        return _Failed(entry.name, status);
    // The times are set after every write, so the writes cannot move the recorded modification
    // time.
    if (entry.modifiedKnown) {
        struct timespec times[2];
        FillTimes(entry, times);
        if ((status = SystemCalls::SetTimes(fd, times)) != B_OK)
            return _Failed(entry.name, status);
    }
    return B_OK;
}

status_t ZipEntryWriter::_WriteLink(const ZipEntryInfo& entry, int parent, const std::string& leaf)
{
    // An empty target makes no link and marks the archive as damaged.
    if (entry.linkTarget.empty()) {
        fError = "the link \"" + entry.name + "\" has no target: the archive is damaged";
        return B_BAD_DATA;
    }
    status_t status = SystemCalls::SymlinkAt(entry.linkTarget.c_str(), parent, leaf.c_str());
    // Unlike a file, a link replaces a file or link in its way; a folder is still refused.
    if (status == B_FILE_EXISTS) {
        if ((status = _MakeRoomFor(parent, leaf, entry.name)) != B_OK)
            return status;
        status = SystemCalls::SymlinkAt(entry.linkTarget.c_str(), parent, leaf.c_str());
    }
    if (status != B_OK)
        return _Failed(entry.name, status);
    if (entry.modifiedKnown) {
        struct timespec times[2];
        FillTimes(entry, times);
        // Some file systems keep no times for links; the link itself is what matters.
        SystemCalls::SetTimesAt(parent, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    // The link is tagged through the facts of the link itself, not of its target.
    if (!fTagger.IsEmpty()) {
        struct stat st;
        status = SystemCalls::GetStatAt(parent, leaf.c_str(), AT_SYMLINK_NOFOLLOW, &st);
        if (status == B_OK)
            status = fTagger.TagLink(st, fFolderPath + "/" + entry.name);
        if (status != B_OK)
            return _Failed(entry.name, status);
    }
    fMade.emplace_back(fIndex, entry.name);
    return B_OK;
}

status_t ZipEntryWriter::_MakeFolder(const ZipEntryInfo& entry, int parent, const std::string& leaf)
{
    struct stat facts;
    status_t status = SystemCalls::MakeFolderAt(parent, leaf.c_str(), 0777);
    // A folder that was already there counts as not made and is not tagged or listed in fMade,
    // though FinishFolders still gives it the entry's mode and times.
    const bool made = status == B_OK;
    if (status == B_FILE_EXISTS)
        status = SystemCalls::GetStatAt(parent, leaf.c_str(), AT_SYMLINK_NOFOLLOW, &facts);
    if (status != B_OK)
        return _Failed(entry.name, status);
    // Here facts was filled, since made is false only after a successful stat.
    if (!made && S_ISLNK(facts.st_mode))
        return _Refuse(entry.name, "would be written through a symbolic link");
    // A file in the folder's place is removed and the folder made anew; that counts as made.
    if (!made && !S_ISDIR(facts.st_mode)) {
        if ((status = _MakeRoomFor(parent, leaf, entry.name)) != B_OK)
            return status;
        if ((status = SystemCalls::MakeFolderAt(parent, leaf.c_str(), 0777)) != B_OK)
            return _Failed(entry.name, status);
    }
    FolderFacts folder;
    folder.path = entry.name;
    folder.mode = entry.mode & kKeptFolderModeBits;
    folder.made = made || !S_ISDIR(facts.st_mode);
    if (entry.modifiedKnown) {
        struct timespec times[2];
        FillTimes(entry, times);
        folder.timesKnown = true;
        // The times are kept flat: access seconds and nanoseconds, then modification seconds and
        // nanoseconds.
        folder.times[0] = times[0].tv_sec;
        folder.times[1] = times[0].tv_nsec;
        folder.times[2] = times[1].tv_sec;
        folder.times[3] = times[1].tv_nsec;
    }
    if (folder.made)
        fMade.emplace_back(fIndex, entry.name);
    // Mode and times wait: writing entries below would change the modification time, and a mode
    // without write or search permission would block them.
    fFolders.push_back(std::move(folder));
    return B_OK;
}

status_t ZipEntryWriter::FinishFolders(std::vector<FolderFacts>* folders)
{
    // Deepest first: a folder that loses its search permission must not hide one below.
    std::stable_sort(folders->begin(), folders->end(),
                     [](const FolderFacts& a, const FolderFacts& b) {
                         // Depth is the count of slashes, so "a/b/c" comes before "a". The stable
                         // sort keeps archive order among folders of one depth.
                         return std::count(a.path.begin(), a.path.end(), '/') >
                                std::count(b.path.begin(), b.path.end(), '/');
                     });
    // The cached parent is dropped, and every folder is reached afresh from the unpacking folder.
    _ForgetParent();
    for (const FolderFacts& folder : *folders) {
        int fd = -1;
        // The walk makes nothing, so a folder removed since it was written fails here.
        status_t status = _WalkFrom(fFolderFd, Components(folder.path), 0, false, &fd);
        if (status != B_OK) {
            fError = "the folder \"" + folder.path + "\" " + fError;
            return status;
        }
        FileDescriptor guard(fd);
        // Only folders this unpacking made are tagged; existing ones just get their mode and
        // times.
        if (folder.made && !fTagger.IsEmpty())
            status = fTagger.TagOpen(fd, fFolderPath + "/" + folder.path,
                                     TypeIdentifier::kDirectoryType);
        // Changing the mode leaves the modification time alone, so the order is free.
        if (status == B_OK)
            status = SystemCalls::ChangeMode(fd, folder.mode);
        if (status == B_OK && folder.timesKnown) {
            struct timespec times[2] = {{time_t(folder.times[0]), long(folder.times[1])},
                                        {time_t(folder.times[2]), long(folder.times[3])}};
            status = SystemCalls::SetTimes(fd, times);
        }
        if (status != B_OK)
            return _Failed(folder.path, status);
    }
    // Cleared only when every folder is done; after a failure the list stays, in its new order.
    folders->clear();
    return B_OK;
}
