/*
 * Describes an install item's source for the configuration: its kind from its own status (a link
 * is never followed) and an ELF header check, its size and entry count from a depth-first walk
 * that never follows links, and its dates, clamped to a given time. Collect uses Kind, and either
 * the caller's known size or ContentSize, which runs the same walk as Measure and clamps its bytes
 * to 32 bits.
 */
#include "ItemFacts.h"

#include "BuildPaths.h"
#include "Configuration.h"
#include "ItemIcon.h"
#include "Node.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

// Longer names are reported through Content::longName.
constexpr size_t kMaxName = 255;

// A file that cannot be opened or holds fewer than four bytes is not taken as ELF.
bool IsElf(const std::string& path)
{
    FileDescriptor file;
    char magic[4] = {};
    size_t got = 0;
    return SystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC, &file) == B_OK &&
           SystemCalls::ReadFull(file.Get(), magic, sizeof(magic), &got) == B_OK &&
           got == sizeof(magic) &&
           std::memcmp(magic,
                       "\x7f"
                       "ELF",
                       4) == 0;
}

// The bytes an entry stands for: a file's size, a link's text; nothing for the rest.
int64 EntrySize(const std::string& path, const struct stat& st)
{
    // A link counts as the length of its target text; a link that cannot be read counts as 0.
    if (S_ISLNK(st.st_mode)) {
        std::string target;
        return SystemCalls::ReadLink(path.c_str(), &target) == B_OK ? int64(target.size()) : 0;
    }
    return S_ISREG(st.st_mode) ? int64(st.st_size) : 0;
}

// Adds what is below folder to content, depth first, never following a link; a folder
// that cannot be read is passed over.
void MeasureBelow(const std::string& folder, ItemFacts::Content* content)
{
    // An unreadable folder adds nothing and is not reported.
    std::vector<std::string> names;
    if (SystemCalls::ListFolder(folder.c_str(), &names) != B_OK)
        return;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        // An entry that cannot be examined is skipped and not counted.
        if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK)
            continue;
        content->bytes += EntrySize(path, st);
        content->entries++;
        // Only the first long name found is kept, as its full path.
        if (content->longName.empty() && name.size() > kMaxName)
            content->longName = path;
        // Entries are examined without following links, so a link to a folder is not a folder here
        // and is not walked.
        if (S_ISDIR(st.st_mode))
            MeasureBelow(path, content);
    }
}

} // namespace

// A path that cannot be examined counts as a plain file.
int8 ItemFacts::Kind(const std::string& path)
{
    struct stat st;
    if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK)
        return config::kItemFile;
    if (S_ISDIR(st.st_mode))
        return config::kItemFolder;
    // Needs a regular file with any execute bit and an ELF header; an executable shell script
    // stays a plain file.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 && IsElf(path))
        return config::kItemApplication;
    return config::kItemFile;
}

ItemFacts::Content ItemFacts::Measure(const std::string& path)
{
    Content content;
    struct stat st;
    if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK)
        return content;
    // The source itself counts as one entry: a folder holding two files gives 3 entries.
    content.entries = 1;
    if (BuildPaths::Leaf(path).size() > kMaxName)
        content.longName = path;
    if (!S_ISDIR(st.st_mode)) {
        content.bytes = EntrySize(path, st);
        return content;
    }
    MeasureBelow(path, &content);
    return content;
}

int32 ItemFacts::ContentSize(const std::string& path)
{
    constexpr int64 kLimit = std::numeric_limits<int32>::max();
    // Bytes above the largest 32-bit value are clamped: 3 GiB gives 2147483647.
    return int32(std::min(Measure(path).bytes, kLimit));
}

status_t ItemFacts::Collect(const std::string& path, BMessage* item, std::string* problem,
                            int64 clampTime, int64 knownBytes)
{
    const bool exists = BuildPaths::Exists(path);
    BNode node(path.c_str());
    // A missing path and a node that cannot be opened are both reported as not found.
    if (!exists || node.InitCheck() != B_OK) {
        *problem = "cannot read \"" + path + "\"";
        return B_ENTRY_NOT_FOUND;
    }
    time_t created = 0, modified = 0;
    node.GetCreationTime(&created);
    node.GetModificationTime(&modified);
    if (clampTime >= 0) {
        created = std::min<time_t>(created, time_t(clampTime));
        modified = std::min<time_t>(modified, time_t(clampTime));
    }

    const int8 kind = Kind(path);
    const BMessage icon = ItemIcon::Archive(kind);
    item->AddString(config::kFileName, path);
    item->AddInt8(config::kFileType, kind);
    constexpr int64 kLimit = std::numeric_limits<int32>::max();
    // A known size is clamped just as ContentSize clamps, so both paths record the same value.
    item->AddInt32(config::kFileSize,
                   knownBytes >= 0 ? int32(std::min(knownBytes, kLimit)) : ContentSize(path));
    item->AddInt64(config::kFileCreation, int64(created));
    item->AddInt64(config::kFileModified, int64(modified));
    item->AddInt64(config::kFileAccessed, int64(modified));
    item->AddMessage(config::kFileIcon, &icon);
    return B_OK;
}
