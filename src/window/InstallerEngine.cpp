/*
 * Resets fEnded and fResult in Go, then has Action store the procedure's result and mark fEnded
 * when it returns or throws.
 */
#include "InstallerEngine.h"

status_t InstallerEngine::Go(const char* name, BMessenger* messenger, int32 priority)
{
    fEnded.store(false);
    fResult.store(-1);
    return InstallConfig::Go(name, messenger, priority);
}

int32 InstallerEngine::Action()
{
    struct EndMark {
        std::atomic<bool>& ended;
        ~EndMark() { ended.store(true); }
    } mark{fEnded};
    int32 result = InstallConfig::Action();
    fResult.store(result);
    return result;
}

bool InstallerEngine::IsRunning() const
{
    int32 state = Status();
    // A thread still alive after its procedure has returned does not count as running.
    return (state == B_THREAD_RUNNING || state == B_THREAD_WAITING) && !fEnded.load();
}
