#include "MainThread.h"

#include "ToolkitOptions.h"

#include "DisplayDriver.h"
#include "FltkScreen.h"
#include "GuiScale.h"
#include "Looper.h"

#include <FL/Fl.H>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::mutex sLock;
std::deque<std::function<void()>> sFunctions;
std::vector<BLooper*> sLoopers;
std::vector<std::function<void()>> sShutdownHooks;
std::set<const BLooper*> sBusy; // main thread only
std::vector<BLooper*> sDoomed;  // main thread only
std::atomic<bool> sWakePending{false};
std::atomic<bool> sInitialized{false};
std::thread::id sMainId;
bool sHasDisplay = false;

void AwakeCallback(void*)
{
    MainThread::Drain();
}

// Any thread: makes the main thread drain soon; wake-ups are merged until it does.
void Wake()
{
    if (!sWakePending.exchange(true) && sInitialized.load())
        Fl::awake(AwakeCallback, nullptr);
}

// The toolkit's message text, with a line end.
std::string ToolkitText(const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    return line;
}

// A toolkit that finds no fonts can draw no window: the process ends as one without a
// usable display would, saying where the fonts come from.
[[noreturn]] void NoFonts(const std::string& said)
{
    fprintf(stderr,
            "%sno usable fonts: fontconfig finds none (install a font package, or check "
            "FONTCONFIG_FILE and the fontconfig configuration); use --unattended to install "
            "without a window\n",
            said.c_str());
    fflush(stderr);
    std::_Exit(MainThread::kNoUsableDisplayStatus);
}

// The toolkit's words when no font at all can be loaded.
bool IsAboutFonts(const std::string& text)
{
    return text.find("find fonts") != std::string::npos;
}

// The toolkit reports missing fonts as an error just before it ends the process itself;
// other warnings and errors are printed as the toolkit would.
void ToolkitWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ToolkitText(format, arguments);
    va_end(arguments);
    if (IsAboutFonts(text))
        NoFonts(text);
    fputs(text.c_str(), stderr);
}

void ToolkitFatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ToolkitText(format, arguments);
    va_end(arguments);
    if (IsAboutFonts(text))
        NoFonts(text);
    fputs(text.c_str(), stderr);
    fflush(stderr);
    std::_Exit(1);
}

} // namespace

bool MainThread::Init()
{
    if (sInitialized.load())
        return sHasDisplay;
    sMainId = std::this_thread::get_id();
    UseToolkitDefaultOptions();
    Fl::lock(); // enables Fl::awake from other threads
    Fl::warning = ToolkitWarning;
    Fl::error = ToolkitWarning;
    Fl::fatal = ToolkitFatal;
    if (DisplayDriver::Default().Open()) {
        sHasDisplay = true;
        SetGuiScale(DetectGuiScale());
        InstallFltkScreenProvider();
    }
    sInitialized.store(true);
    // Posts made before the loop existed are drained at its first turn.
    if (sWakePending.exchange(false))
        Wake();
    return sHasDisplay;
}

bool MainThread::HasDisplay()
{
    return sInitialized.load() && sHasDisplay;
}

bool MainThread::IsMainThread()
{
    return sInitialized.load() && std::this_thread::get_id() == sMainId;
}

void MainThread::Post(std::function<void()> function)
{
    {
        std::lock_guard<std::mutex> lock(sLock);
        sFunctions.push_back(std::move(function));
    }
    Wake();
}

void MainThread::Register(BLooper* looper)
{
    {
        std::lock_guard<std::mutex> lock(sLock);
        if (std::find(sLoopers.begin(), sLoopers.end(), looper) == sLoopers.end())
            sLoopers.push_back(looper);
    }
    looper->SetWakeHook(Wake);
    Wake(); // messages queued before registration
}

void MainThread::Unregister(BLooper* looper)
{
    looper->SetWakeHook(nullptr);
    std::lock_guard<std::mutex> lock(sLock);
    sLoopers.erase(std::remove(sLoopers.begin(), sLoopers.end(), looper), sLoopers.end());
}

void MainThread::Drain()
{
    sWakePending.store(false);
    // Only the functions posted so far: one that posts again runs at the next drain.
    std::deque<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(sLock);
        functions.swap(sFunctions);
    }
    for (auto& function : functions)
        function();
    std::vector<BLooper*> loopers;
    {
        std::lock_guard<std::mutex> lock(sLock);
        loopers = sLoopers;
    }
    for (BLooper* looper : loopers) {
        {
            // A looper may have gone while an earlier one was handling its messages.
            std::lock_guard<std::mutex> lock(sLock);
            if (std::find(sLoopers.begin(), sLoopers.end(), looper) == sLoopers.end())
                continue;
        }
        if (sBusy.count(looper) != 0)
            continue;
        sBusy.insert(looper);
        looper->DispatchPending();
        sBusy.erase(looper);
    }
    std::vector<BLooper*> doomed;
    doomed.swap(sDoomed);
    for (BLooper* looper : doomed) {
        if (sBusy.count(looper) != 0)
            sDoomed.push_back(looper);
        else
            delete looper;
    }
}

void MainThread::DeleteLater(BLooper* looper)
{
    if (std::find(sDoomed.begin(), sDoomed.end(), looper) == sDoomed.end())
        sDoomed.push_back(looper);
    Wake();
}

void MainThread::CancelDelete(BLooper* looper)
{
    sDoomed.erase(std::remove(sDoomed.begin(), sDoomed.end(), looper), sDoomed.end());
}

bool MainThread::Wait(double seconds)
{
    return Fl::wait(seconds) >= 0;
}

void MainThread::RunUntil(const std::function<bool()>& done)
{
    Drain();
    while (!done()) {
        if (Fl::wait(1e20) < 0)
            break;
    }
}

void MainThread::AddShutdownHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(sLock);
    sShutdownHooks.push_back(std::move(hook));
}

void MainThread::RunShutdownHooks()
{
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(sLock);
        hooks = sShutdownHooks;
    }
    for (auto& hook : hooks)
        hook();
}
