#include "LibTipManager.h"

#include "LibTipWin.h"
#include "MainThread.h"

#include <algorithm>
#include <chrono>
#include <vector>

LibTipManager::LibTipManager() = default;

LibTipManager::~LibTipManager()
{
    Kill();
}

void LibTipManager::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    bool show = message->GetBool("show");
    // With tips off none is shown, but one shown before is still taken away.
    if (!fEnabled && (show || fTipWin == nullptr))
        return;
    if (fTipWin == nullptr) {
        fTipWin = new LibTipWin;
        fTipWin->Run();
    }
    // Every message cancels a showing the tip's thread may have handed over already.
    uint64 number = ++*fTipNumber;
    if (!show) {
        Kill();
        fTipWin->Lock();
        if (!fTipWin->IsHidden())
            fTipWin->Hide();
        fTipWin->Unlock();
        return;
    }
    Kill();
    fWaitingTip = number;
    std::string text = message->GetString("tip");
    fTipWin->SetText(text.c_str());
    BPoint where;
    message->FindPoint("loc", &where);
    fTipWin->PopTo(where, 0);
    int16 delay = 1;
    if (message->FindInt16("sdelay", &delay) != B_OK)
        delay = 1;
    fDelay = delay < 0 ? 0 : delay;
    {
        std::lock_guard<std::mutex> guard(fSleepLock);
        fWake = false;
    }
    Go("tip", nullptr, 10);
}

int32 LibTipManager::Action()
{
    // The waker may run at once inside SetWaker, so it is set before the lock is taken.
    Stop().SetWaker([this] {
        std::lock_guard<std::mutex> guard(fSleepLock);
        fWake = true;
        fSleep.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(fSleepLock);
        fSleep.wait_for(lock, std::chrono::seconds(fDelay), [this] { return fWake; });
    }
    Stop().ClearWaker();
    StopContext::Checkpoint();
    std::weak_ptr<uint64> current = fTipNumber;
    uint64 number = fWaitingTip;
    LibTipWin* tip = fTipWin;
    MainThread::Post([current, number, tip] {
        std::shared_ptr<uint64> latest = current.lock();
        if (latest == nullptr || *latest != number)
            return;
        // The application frees its windows when its run ends, the tip's among them.
        std::vector<BWindow*> windows = BWindow::Windows();
        if (std::find(windows.begin(), windows.end(), tip) == windows.end() || tip->IsQuitting())
            return;
        tip->Pop();
        tip->SetPulseRate(4000000);
    });
    return 0;
}
