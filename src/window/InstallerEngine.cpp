#include "InstallerEngine.h"

status_t InstallerEngine::Go(const char* name, BMessenger* messenger, int32 priority)
{
    fEnded.store(false);
    return InstallConfig::Go(name, messenger, priority);
}

int32 InstallerEngine::Action()
{
    struct EndMark {
        std::atomic<bool>& ended;
        ~EndMark() { ended.store(true); }
    } mark{fEnded};
    return InstallConfig::Action();
}

bool InstallerEngine::IsRunning() const
{
    int32 state = Status();
    return (state == B_THREAD_RUNNING || state == B_THREAD_WAITING) && !fEnded.load();
}
