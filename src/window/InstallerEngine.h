// InstallerEngine: the installation engine as the window owns it. It notes when the
// install procedure has returned, so that a quit request arriving between the end of
// the work and the end of the thread is not taken for a running installation.
#pragma once

#include "InstallConfig.h"

#include <atomic>

class InstallerEngine : public InstallConfig
{
public:
    int32 Action() override;
    status_t Go(const char* name, BMessenger* messenger, int32 priority) override;

    // Whether the last run's procedure has returned (its end message is on its way).
    bool HasEnded() const { return fEnded.load(); }
    // Whether a worker is alive and has not finished its procedure.
    bool IsRunning() const;
    // What the last run's procedure returned (an install_result); -1 while none has.
    int32 LastResult() const { return fResult.load(); }

private:
    std::atomic<bool> fEnded{false};
    std::atomic<int32> fResult{-1};
};
