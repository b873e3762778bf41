/*
 * Wraps BEntry and BPath to turn paths and entry_ref values into one another, find parents and
 * leaves, and build unique temporary names. Every entry lookup passes false, so a final link
 * resolves as the link itself. The only shared state is the atomic counter that LibUniqueName
 * draws from through NextUniqueCounter.
 */
#include "LibPath.h"

#include "Entry.h"
#include "FindDirectory.h"
#include "Path.h"
#include "ProcessFacts.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

// The unique-name counter; atomic so that two threads never draw the same value.
std::atomic<int32> sUniqueCounter{0};

int32 NextUniqueCounter()
{
    int32 current = sUniqueCounter.load();
    int32 next;
    do {
        // On a failed swap, compare_exchange_weak reloads current, so the step is recomputed until
        // this thread wins. A value of 10000 or a negative value wraps to 1; otherwise 5 becomes
        // 6.
        next = current >= 10000 || current < 0 ? 1 : current + 1;
    } while (!sUniqueCounter.compare_exchange_weak(current, next));
    return next;
}

} // namespace

bool LibGetEntryRef(const char* path, entry_ref& ref)
{
    BEntry entry(path, false);
    if (entry.InitCheck() != B_OK)
        return false;
    // The result goes through a local, so ref stays untouched when GetRef fails.
    entry_ref result;
    if (entry.GetRef(&result) != B_OK)
        return false;
    ref = std::move(result);
    return true;
}

bool LibGetFullPath(const entry_ref& ref, LibString& out)
{
    std::string path = ref.Path();
    out = path.c_str();
    // An empty path from the reference counts as failure, and out is then set to the empty text.
    return !path.empty();
}

bool LibGetFullPath(const entry_ref& ref, BPath& out)
{
    std::string path = ref.Path();
    if (path.empty()) {
        out.Unset();
        return false;
    }
    return out.SetTo(path.c_str()) == B_OK;
}

entry_ref LibGetParentRef(const entry_ref& ref)
{
    BEntry entry(&ref, false);
    BEntry parent;
    entry_ref result;
    if (entry.InitCheck() != B_OK || entry.GetParent(&parent) != B_OK ||
        parent.GetRef(&result) != B_OK)
        return entry_ref();
    return result;
}

bool LibGetPath(const entry_ref& folder, const char* leaf, LibString& out)
{
    BPath path;
    if (!LibGetFullPath(folder, path))
        return false;
    // A null or empty leaf leaves the folder's own path.
    if (leaf != nullptr && leaf[0] != '\0' && path.Append(leaf) != B_OK)
        return false;
    out = path.Path();
    return true;
}

bool LibGetParentPath(const char* path, LibString& out)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    BPath self(path);
    BPath parent;
    if (self.InitCheck() != B_OK || self.GetParent(&parent) != B_OK)
        return false;
    out = parent.Path();
    return true;
}

bool LibGetChildName(const char* path, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    // The buffer is emptied first, so every later failure leaves an empty string.
    buffer[0] = '\0';
    if (path == nullptr || path[0] == '\0')
        return false;
    BPath self(path);
    if (self.InitCheck() != B_OK || self.Leaf() == nullptr)
        return false;
    size_t length = strlen(self.Leaf());
    // The leaf and its terminator must both fit, so a size of 8 refuses a 10-character leaf.
    if (length >= size)
        return false;
    memcpy(buffer, self.Leaf(), length + 1);
    return true;
}

bool LibUniqueName(BPath& folder, const char* prefix)
{
    if (folder.InitCheck() != B_OK || folder.Path() == nullptr || folder.Path()[0] == '\0') {
        // An unusable folder is replaced by the common temporary folder before the leaf is added.
        if (find_directory(B_COMMON_TEMP_DIRECTORY, &folder) != B_OK)
            return false;
    }
    int32 counter = NextUniqueCounter();
    char leaf[B_FILE_NAME_LENGTH];
    // With prefix inst, counter 7, process 1234 and 500 seconds, the leaf is inst71234500.
    int length = snprintf(leaf, sizeof(leaf), "%s%ld%ld%ld", prefix != nullptr ? prefix : "",
                          long(counter), long(CurrentProcessId()), long(time(nullptr)));
    // A formatting error or a truncated name fails instead of giving a shortened leaf.
    if (length < 0 || size_t(length) >= sizeof(leaf))
        return false;
    return folder.Append(leaf) == B_OK;
}
