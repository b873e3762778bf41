/*
 * Builds the application looper on MainThread. The constructor publishes be_app, queues the start
 * messages and registers with MainThread. Run hands the thread to MainThread's loop until fQuit is
 * set, and DispatchMessage turns the application's own system messages into hook calls before
 * passing the rest to BLooper. The window list is fetched from BWindow::Windows on each call, so
 * counts and indexes describe that moment.
 */
#include "Application.h"

#include "AppDefs.h"
#include "MainThread.h"
#include "ProcessFacts.h"
#include "Window.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace
{

bool sHaveCommandLine = false;
std::vector<std::string> sCommandLine;

} // namespace

void BApplication::SetCommandLine(int argc, char** argv)
{
    sCommandLine.clear();
    // A null argv gives an empty command line; null entries become empty strings.
    for (int i = 0; i < argc && argv != nullptr; i++)
        sCommandLine.emplace_back(argv[i] != nullptr ? argv[i] : "");
    sHaveCommandLine = true;
}

BApplication::BApplication(const char* signature)
    : BLooper("application"), fSignature(signature != nullptr ? signature : "")
{
    be_app = this;
    be_app_messenger = BMessenger(this);
    MainThread::Init();
    fArgs = sHaveCommandLine ? sCommandLine : ProcessCommandLine();
    // A lone program name is not reported, so B_ARGV_RECEIVED needs at least one real argument;
    // its "argc" counts the program name too.
    if (fArgs.size() > 1) {
        BMessage argv(B_ARGV_RECEIVED);
        argv.AddInt32("argc", int32(fArgs.size()));
        for (const std::string& arg : fArgs)
            argv.AddString("argv", arg.c_str());
        PostMessage(argv);
    }
    // Posted after the arguments, so ArgvReceived runs before ReadyToRun.
    PostMessage(B_READY_TO_RUN);
    MainThread::Register(this);
}

BApplication::~BApplication()
{
    MainThread::Unregister(this);
    // Windows still open when the application is destroyed are deleted here as well.
    for (BWindow* window : BWindow::Windows())
        delete window;
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

thread_id BApplication::Run()
{
    fRunning = true;
    // fQuit is atomic because Quit may be called from any thread while this loop checks it on the
    // main thread.
    MainThread::RunUntil([this] { return fQuit.load(); });
    MainThread::RunShutdownHooks();
    // The platform frees the windows that remain when the application ends.
    for (BWindow* window : BWindow::Windows())
        delete window;
    fRunning = false;
    return 0;
}

void BApplication::Quit()
{
    fQuit.store(true);
    // Without a posted task the loop could stay asleep and never see fQuit.
    MainThread::Post([] {}); // wakes the loop
}

bool BApplication::QuitRequested()
{
    for (BWindow* window : BWindow::Windows()) {
        // Windows already quitting are skipped; the first window that refuses vetoes the quit and
        // stops the asking.
        if (!window->IsQuitting() && !window->QuitRequested())
            return false;
    }
    return true;
}

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr || handler == this) {
        switch (message->what) {
        case B_QUIT_REQUESTED:
            if (QuitRequested())
                Quit();
            return;
        case B_READY_TO_RUN:
            ReadyToRun();
            return;
        case B_ARGV_RECEIVED: {
            std::vector<std::string> args;
            std::string arg;
            for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
                args.push_back(arg);
            // The pointers point into args, which lives until ArgvReceived returns; a null entry
            // ends the array as in a C argv.
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ArgvReceived(int32(args.size()), argv.data());
            return;
        }
        default:
            break;
        }
    }
    // Messages for other handlers, and the application's other messages, go to BLooper.
    BLooper::DispatchMessage(message, handler);
}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

bool BApplication::HasDisplay() const
{
    return MainThread::HasDisplay();
}

int32 BApplication::CountWindows() const
{
    return int32(BWindow::Windows().size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
    std::vector<BWindow*> windows = BWindow::Windows();
    if (index < 0 || index >= int32(windows.size()))
        return nullptr;
    return windows[index];
}
