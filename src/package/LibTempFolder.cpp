#include "LibTempFolder.h"

#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "LibPath.h"
#include "Path.h"

#include <vector>

namespace
{

// Enough attempts to step past names left by other processes of the same second.
constexpr int32 kMaxAttempts = 64;

} // namespace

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
    BEntry entry(path, false);
    if (entry.InitCheck() != B_OK)
        return entry.InitCheck();
    if (!entry.Exists())
        return B_OK;
    status_t result = B_OK;
    if (entry.IsDirectory()) {
        // Collected first: the walk must not run while its folder changes.
        std::vector<std::string> children;
        BDirectory folder(path);
        if (folder.InitCheck() == B_OK) {
            BEntry child;
            while (folder.GetNextEntry(&child, false) == B_OK)
                children.push_back(child.PathText());
        }
        folder.Unset();
        for (const std::string& child : children) {
            status_t status = LibRemoveTree(child.c_str());
            if (status != B_OK)
                result = status;
        }
    }
    status_t status = entry.Remove();
    return status != B_OK ? status : result;
}
