#include "ItemFacts.h"

#include "Configuration.h"
#include "ItemIcon.h"
#include "Node.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace
{

bool IsElf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof(magic)) && std::memcmp(magic,
                                                        "\x7f"
                                                        "ELF",
                                                        4) == 0;
}

int64 EntrySize(const fs::directory_entry& entry)
{
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error)
        return 0;
    if (fs::is_symlink(status)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        return error ? 0 : int64(target.native().size());
    }
    if (!fs::is_regular_file(status))
        return 0;
    const uintmax_t size = entry.file_size(error);
    return error ? 0 : int64(size);
}

} // namespace

int8 ItemFacts::Kind(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return config::kItemFile;
    if (fs::is_directory(status))
        return config::kItemFolder;
    const fs::perms executable =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (fs::is_regular_file(status) && (status.permissions() & executable) != fs::perms::none &&
        IsElf(path)) {
        return config::kItemApplication;
    }
    return config::kItemFile;
}

ItemFacts::Content ItemFacts::Measure(const std::string& path)
{
    constexpr size_t kMaxName = 255;
    Content content;
    std::error_code error;
    const fs::directory_entry top(path, error);
    if (error)
        return content;
    content.bytes = EntrySize(top);
    content.entries = 1;
    if (fs::path(path).filename().native().size() > kMaxName)
        content.longName = path;
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return content;
    content.bytes = 0;
    fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        content.bytes += EntrySize(*walk);
        content.entries++;
        if (content.longName.empty() && walk->path().filename().native().size() > kMaxName)
            content.longName = walk->path().string();
    }
    return content;
}

int32 ItemFacts::ContentSize(const std::string& path)
{
    constexpr int64 kLimit = std::numeric_limits<int32>::max();
    return int32(std::min(Measure(path).bytes, kLimit));
}

status_t ItemFacts::Collect(const std::string& path, BMessage* item, std::string* problem,
                            int64 clampTime)
{
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(path, error));
    BNode node(path.c_str());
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
    item->AddInt32(config::kFileSize, ContentSize(path));
    item->AddInt64(config::kFileCreation, int64(created));
    item->AddInt64(config::kFileModified, int64(modified));
    item->AddInt64(config::kFileAccessed, int64(modified));
    item->AddMessage(config::kFileIcon, &icon);
    return B_OK;
}
