#include "FolderLock.h"

#include "StopContext.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

constexpr useconds_t kWaitStep = 100 * 1000;

} // namespace

FolderLock::~FolderLock()
{
    Unlock();
}

status_t FolderLock::Lock(const std::string& path, bool wait, pid_t* holder)
{
    Unlock();
    if (holder != nullptr)
        *holder = 0;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return StatusFromErrno(errno);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fFd = fd;
            return B_OK;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            status_t status = StatusFromErrno(errno);
            close(fd);
            return status;
        }
        if (!wait) {
            if (holder != nullptr)
                *holder = Holder(path);
            close(fd);
            return B_BUSY;
        }
        try {
            StopContext::Checkpoint();
        } catch (...) {
            close(fd);
            throw;
        }
        usleep(kWaitStep);
    }
}

void FolderLock::Unlock()
{
    if (fFd >= 0)
        close(fFd); // releases the lock
    fFd = -1;
}

pid_t FolderLock::Holder(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    FILE* locks = fopen("/proc/locks", "re");
    if (locks == nullptr)
        return 0;
    // Lines read "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
    char line[512];
    pid_t found = 0;
    while (found == 0 && fgets(line, sizeof(line), locks) != nullptr) {
        char kind[32], mode[32], access[32];
        long pid = 0;
        unsigned int high = 0, low = 0;
        unsigned long long inode = 0;
        if (sscanf(line, "%*[^:]: %31s %31s %31s %ld %x:%x:%llu", kind, mode, access, &pid, &high,
                   &low, &inode) != 7)
            continue;
        if (inode == st.st_ino && high == major(st.st_dev) && low == minor(st.st_dev))
            found = pid_t(pid);
    }
    fclose(locks);
    return found;
}
