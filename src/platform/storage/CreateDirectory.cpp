/*
 * Creates a folder and any missing parents by walking the normalized path one component at a time.
 * The walk starts from / or from the working folder, and each step is opened relative to the
 * folder before it.
 */
#include "CreateDirectory.h"

#include "FileDescriptor.h"
#include "Path.h"
#include "SystemCalls.h"

status_t create_directory(const char* path, mode_t mode)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    // Component by component through open folders, so that any depth can be made.
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const std::string normal = BPath::Normalize(path);
    FileDescriptor current;
    status_t status = SystemCalls::Open(normal[0] == '/' ? "/" : ".", kFolderFlags, &current);
    size_t start = 0;
    while (status == B_OK && start < normal.size()) {
        size_t end = normal.find('/', start);
        if (end == std::string::npos)
            end = normal.size();
        const std::string part = normal.substr(start, end - start);
        start = end + 1;
        // Empty parts from a leading or doubled slash, and "." parts, are skipped.
        if (part.empty() || part == ".")
            continue;
        FileDescriptor next;
        // An existing component must be a folder; anything else at that name fails the open and
        // ends the walk with that status.
        status = SystemCalls::OpenAt(current.Get(), part.c_str(), kFolderFlags, &next);
        if (status == B_ENTRY_NOT_FOUND) {
            status = SystemCalls::MakeFolderAt(current.Get(), part.c_str(), mode);
            // B_FILE_EXISTS covers another process making the same folder between this open and
            // this make.
            if (status == B_OK || status == B_FILE_EXISTS)
                status = SystemCalls::OpenAt(current.Get(), part.c_str(), kFolderFlags, &next);
        }
        current = std::move(next);
    }
    return status;
}
