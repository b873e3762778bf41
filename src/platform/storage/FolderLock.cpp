/*
 * Serialises work in a folder across processes with an exclusive, non-blocking flock on the
 * folder's own descriptor. Lock first releases whatever this object held, opens the folder, and
 * retries the lock until it succeeds, fails for another reason, or (without wait) reports B_BUSY
 * with the holder. The lock lasts exactly as long as fFolder stays open; Unlock and the destructor
 * close it.
 */
#include "FolderLock.h"

#include "StopContext.h"
#include "SystemCalls.h"

namespace
{

// Pause between attempts while waiting for the lock.
constexpr bigtime_t kWaitStep = 100 * 1000;

} // namespace

FolderLock::~FolderLock()
{
    Unlock();
}

status_t FolderLock::Lock(const std::string& path, bool wait, pid_t* holder)
{
    // Drops any lock this object already holds, so calling Lock twice never keeps two descriptors.
    Unlock();
    if (holder != nullptr)
        *holder = 0;
    FileDescriptor folder;
    status_t status = SystemCalls::Open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folder);
    if (status != B_OK)
        return status;
    for (;;) {
        status = SystemCalls::Lock(folder.Get(), LOCK_EX | LOCK_NB);
        if (status == B_OK) {
            fFolder = std::move(folder);
            return B_OK;
        }
        // An interrupted call is retried at once, without sleeping.
        if (status == B_INTERRUPTED)
            continue;
        if (status != B_WOULD_BLOCK)
            return status;
        if (!wait) {
            if (holder != nullptr)
                *holder = Holder(path);
            return B_BUSY;
        }
        // Lets a stop request end an otherwise endless wait before the next sleep.
        StopContext::Checkpoint();
        SystemCalls::Sleep(kWaitStep);
    }
}

void FolderLock::Unlock()
{
    fFolder.Close(); // releases the lock
}

pid_t FolderLock::Holder(const std::string& path)
{
    struct stat st;
    if (SystemCalls::GetStat(path.c_str(), &st) != B_OK)
        return 0;
    return SystemCalls::LockHolder(st);
}
