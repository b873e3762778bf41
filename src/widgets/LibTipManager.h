// LibTipManager: shows tool tips for the application. Its owner passes it every tip
// message ("show", "tip", "loc", "sdelay"); a tip appears after its delay (one second by
// default) unless a hide message comes first, and disappears four seconds later. The
// waiting runs on the manager's own thread "tip". Messages on the application's thread.
#pragma once

#include "LibThread.h"
#include "Message.h"

#include <condition_variable>
#include <mutex>

class LibTipWin;

constexpr uint32 kTipMessage = FourCC("stip");

class LibTipManager : public LibThread
{
public:
    LibTipManager();
    ~LibTipManager() override;

    void MessageReceived(BMessage* message);
    // Waits the delay, then pops the tip window with a four-second pulse.
    int32 Action() override;
    void ToggleTips() { fEnabled = !fEnabled; }
    void ShowTips(const bool& enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }

    // The tip window, null before the first tip.
    LibTipWin* TipWindow() const { return fTipWin; }

private:
    LibTipWin* fTipWin = nullptr;
    bool fEnabled = true;
    int32 fDelay = 1;
    std::mutex fSleepLock;
    std::condition_variable fSleep;
    bool fWake = false;
};
