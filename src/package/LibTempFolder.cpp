#include "LibTempFolder.h"

#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "LibPath.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "TreeOps.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{

// Enough attempts to step past names left by other processes of the same second.
constexpr int32 kMaxAttempts = 64;

// The start of every hidden folder's name; the purpose, the owner's process id and a
// number follow.
constexpr const char* kHiddenPrefix = ".velquor-";

std::atomic<uint32> sHiddenCounter{0};

// The process id in a hidden folder's name made for purpose, or 0 when the name is not one.
int32 OwnerOf(const std::string& leaf, const std::string& purpose)
{
    std::string start = std::string(kHiddenPrefix) + purpose + "-";
    if (leaf.compare(0, start.size(), start) != 0)
        return 0;
    size_t digits = start.size();
    size_t end = leaf.find('-', digits);
    if (end == std::string::npos || end == digits || end - digits > 9)
        return 0;
    int32 id = 0;
    for (size_t i = digits; i < end; i++) {
        if (leaf[i] < '0' || leaf[i] > '9')
            return 0;
        id = id * 10 + (leaf[i] - '0');
    }
    return id;
}

// Removes the hidden folders of purpose in parent whose process has ended; each parent
// is looked at once per process, so that many extractions into one folder stay cheap.
void RemoveStaleFolders(const std::string& parent, const std::string& purpose)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!swept.insert(parent + "\n" + purpose).second)
            return;
    }
    std::vector<std::string> stale;
    std::vector<std::string> names;
    if (TreeOps::List(parent, &names) != B_OK)
        return;
    for (const std::string& name : names) {
        int32 owner = OwnerOf(name, purpose);
        const std::string path = (parent == "/" ? std::string() : parent) + "/" + name;
        struct stat facts;
        if (owner > 0 && owner != CurrentProcessId() && !IsProcessRunning(owner) &&
            TreeOps::Stat(path, &facts) == B_OK && S_ISDIR(facts.st_mode))
            stale.push_back(path);
    }
    for (const std::string& path : stale)
        LibRemoveTree(path.c_str());
}

} // namespace

LibTempFolder::LibTempFolder(const char* parentFolder, const char* purpose)
{
    if (parentFolder == nullptr || parentFolder[0] == '\0' || purpose == nullptr ||
        purpose[0] == '\0' || std::string(purpose).find_first_of("/-") != std::string::npos) {
        fStatus = B_BAD_VALUE;
        return;
    }
    // The parent may lie deeper than a path object reaches: it is named by text only.
    const std::string parent = BPath::Normalize(parentFolder);
    {
        FileDescriptor folder;
        if ((fStatus = TreeOps::OpenFolder(parent, &folder)) != B_OK)
            return;
    }
    RemoveStaleFolders(parent, purpose);
    for (int32 attempt = 0; attempt < kMaxAttempts; attempt++) {
        std::string leaf = std::string(kHiddenPrefix) + purpose + "-" +
                           std::to_string(CurrentProcessId()) + "-" +
                           std::to_string(sHiddenCounter.fetch_add(1));
        std::string candidate = (parent == "/" ? std::string() : parent) + "/" + leaf;
        status_t status = TreeOps::MakeFolder(candidate, 0777);
        if (status == B_OK) {
            fPath = candidate;
            fStatus = B_OK;
            return;
        }
        fStatus = status;
        if (status != B_FILE_EXISTS)
            return;
    }
}

LibTempFolder::LibTempFolder(const char* prefix)
{
    BPath temp;
    status_t status = find_directory(B_COMMON_TEMP_DIRECTORY, &temp, true);
    if (status != B_OK) {
        fStatus = status;
        return;
    }
    BDirectory parent(temp.Path());
    if ((status = parent.InitCheck()) != B_OK) {
        fStatus = status;
        return;
    }
    for (int32 attempt = 0; attempt < kMaxAttempts; attempt++) {
        BPath candidate(temp);
        if (!LibUniqueName(candidate, prefix != nullptr ? prefix : "")) {
            fStatus = B_BAD_VALUE;
            return;
        }
        status = parent.CreateDirectory(candidate.Path(), nullptr);
        if (status == B_OK) {
            fPath = candidate.Path();
            fStatus = B_OK;
            return;
        }
        if (status != B_FILE_EXISTS)
            break;
    }
    fStatus = status;
}

LibTempFolder::~LibTempFolder()
{
    if (!fPath.empty())
        LibRemoveTree(fPath.c_str());
}

std::string LibTempFolder::ChildPath(const char* leaf) const
{
    return fPath + "/" + (leaf != nullptr ? leaf : "");
}

status_t LibRemoveTree(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    // Entry by entry, at any depth, without the stop checkpoints of a tree removal.
    const std::string text = path;
    struct stat facts;
    status_t status = TreeOps::Stat(text, &facts);
    if (status == B_ENTRY_NOT_FOUND)
        return B_OK;
    if (status != B_OK)
        return status;
    status_t result = B_OK;
    if (S_ISDIR(facts.st_mode)) {
        // Collected first: the walk must not run while its folder changes.
        std::vector<std::string> children;
        TreeOps::List(text, &children);
        for (const std::string& child : children) {
            status = LibRemoveTree((text + "/" + child).c_str());
            if (status != B_OK)
                result = status;
        }
    }
    status = TreeOps::RemoveEntry(text);
    return status != B_OK ? status : result;
}
