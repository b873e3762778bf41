// LibTipManager: shows tool tips for the application. Its owner passes it every tip
// message ("show", "tip", "loc", "sdelay"); a tip appears after its delay (one second by
// default) unless a hide message comes first, and disappears four seconds later. The
// waiting runs on the manager's own thread "tip", which then hands the showing to the main
// thread; a hide or newer tip handled before that showing cancels it. Messages on the
// application's thread (the main thread).
#pragma once

#include "LibThread.h"
#include "Message.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class LibTipWin;

constexpr uint32 kTipMessage = FourCC("stip");

class LibTipManager : public LibThread
{
public:
    LibTipManager();
    ~LibTipManager() override;

    void MessageReceived(BMessage* message);
    // Waits the delay, then has the main thread pop the tip window with a four-second
    // pulse, unless the tip was cancelled meanwhile.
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
    // Counts tips asked for and taken away (main thread only); a showing handed to the
    // main thread goes ahead only while the count is the one its tip was given. Shared
    // with those handed-over showings, which may outlive the manager.
    std::shared_ptr<uint64> fTipNumber = std::make_shared<uint64>(0);
    uint64 fWaitingTip = 0; // the number of the tip the thread waits for
};
