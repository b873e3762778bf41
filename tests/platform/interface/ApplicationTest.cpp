/*
 * Runs BApplication and BWindow through whole message loops to check threading and shutdown rules.
 * Messages sent from worker threads reach a window on the main thread in each sender's order.
 * Command-line arguments arrive before ReadyToRun. A quit request waits until every window's
 * QuitRequested agrees, and a window that quits is freed only after its queued messages. TestApp
 * exposes its hooks through onReady and onMessage, which each test sets before Run.
 * RecordingWindow copies its counts into the caller's Report when the application destroys it.
 */
#include "Application.h"
#include "AppDefs.h"
#include "MainThread.h"
#include "Messenger.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace
{

constexpr uint32 kNumbered = FourCC("nmbr");
constexpr int kThreads = 4;
// Four threads of 200 messages each make 800, the count at which the window asks the application
// to quit.
constexpr int kPerThread = 200;

// Records numbered messages and the thread that handled them.
class RecordingWindow : public BWindow
{
public:
    RecordingWindow()
        : BWindow(BRect(10, 10, 209, 109), "Recording", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                  B_NOT_RESIZABLE)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        // Other messages, B_QUIT_REQUESTED among them, get BWindow's own handling.
        if (message->what != kNumbered)
            return BWindow::MessageReceived(message);
        if (!MainThread::IsMainThread())
            offMainThread++;
        int32 sender = message->GetInt32("sender");
        int32 number = message->GetInt32("number");
        // map's operator[] starts an unseen sender at 0, matching each thread's first number, so
        // any gap or reordering within one sender is counted.
        if (number != next[sender])
            outOfOrder++;
        next[sender] = number + 1;
        received++;
        if (received == kThreads * kPerThread)
            be_app->PostMessage(B_QUIT_REQUESTED);
    }

    bool QuitRequested() override { return allowQuit; }

    // The window is deleted by the framework, so its counts outlive it only through report, which
    // must point at storage that outlives the window.
    ~RecordingWindow() override
    {
        if (report != nullptr)
            *report = {received, outOfOrder, offMainThread};
    }

    struct Report {
        int received = 0, outOfOrder = 0, offMainThread = 0;
    };
    Report* report = nullptr;

    std::map<int32, int32> next;
    int received = 0;
    int outOfOrder = 0;
    int offMainThread = 0;
    bool allowQuit = true;
};

class TestApp : public BApplication
{
public:
    TestApp() : BApplication("application/x-vnd.velquor-test") {}

    void ReadyToRun() override
    {
        readyOnMainThread = MainThread::IsMainThread();
        readyCalls++;
        if (onReady)
            onReady();
    }

    void ArgvReceived(int32 argc, char** argv) override
    {
        for (int32 i = 0; i < argc; i++)
            args.emplace_back(argv[i]);
        // Records whether ArgvReceived ran before any ReadyToRun call.
        argvBeforeReady = readyCalls == 0;
    }

    void MessageReceived(BMessage* message) override
    {
        if (onMessage)
            onMessage(message);
    }

    std::function<void()> onReady;
    std::function<void(BMessage*)> onMessage;
    std::vector<std::string> args;
    bool argvBeforeReady = false;
    bool readyOnMainThread = false;
    int readyCalls = 0;
};

// Writable arrays, because SetCommandLine takes the command line as char*.
char kProgram[] = "installer";
char kHelp[] = "-help";
char kFile[] = "Help.zip";

} // namespace

TEST(Application, MessagesFromWorkersArriveInOrderOnTheMainThread)
{
    char* argv[] = {kProgram};
    BApplication::SetCommandLine(1, argv);
    TestApp app;
    RecordingWindow* window = new RecordingWindow;
    RecordingWindow::Report report;
    window->report = &report;
    window->Run();
    std::vector<std::thread> workers;
    // Workers start only once the loop runs; the 800th message makes the window post
    // B_QUIT_REQUESTED, which ends Run.
    app.onReady = [&] {
        BMessenger target(window);
        for (int t = 0; t < kThreads; t++) {
            // Each worker gets its own copy of the messenger and its sender index.
            workers.emplace_back([target, t] {
                for (int i = 0; i < kPerThread; i++) {
                    BMessage message(kNumbered);
                    message.AddInt32("sender", t);
                    message.AddInt32("number", i);
                    target.SendMessage(message);
                }
            });
        }
    };
    app.Run();
    // Run ends only after all 800 messages arrived, so every send has already been made when the
    // workers are joined.
    for (auto& worker : workers)
        worker.join();
    EXPECT_TRUE(app.readyOnMainThread);
    // With only the program name on the command line, ArgvReceived delivers nothing.
    EXPECT_TRUE(app.args.empty());
    // The application freed the window when its run ended.
    EXPECT_EQ(app.CountWindows(), 0);
    EXPECT_EQ(report.received, kThreads * kPerThread);
    EXPECT_EQ(report.outOfOrder, 0);
    EXPECT_EQ(report.offMainThread, 0);
}

TEST(Application, CommandLineArrivesBeforeReadyToRun)
{
    char* argv[] = {kProgram, kHelp, kFile};
    BApplication::SetCommandLine(3, argv);
    TestApp app;
    app.onReady = [&] { app.PostMessage(B_QUIT_REQUESTED); };
    app.Run();
    // With more arguments, the program name is delivered too, first, as argv[0].
    EXPECT_EQ(app.args, (std::vector<std::string>{"installer", "-help", "Help.zip"}));
    EXPECT_TRUE(app.argvBeforeReady);
    EXPECT_EQ(app.readyCalls, 1);
}

TEST(Application, QuitWaitsForEveryWindowToAgree)
{
    char* argv[] = {kProgram};
    BApplication::SetCommandLine(1, argv);
    TestApp app;
    RecordingWindow* window = new RecordingWindow;
    window->allowQuit = false;
    window->Show();
    bool runningAfterRefusal = false;
    std::thread asker;
    app.onReady = [&] {
        // A request from another thread is refused by the window...
        asker = std::thread([] { be_app_messenger.SendMessage(B_QUIT_REQUESTED); });
        asker.join();
        // Posted after the quit request was queued, so by the time "next" is handled the window
        // has already refused.
        app.PostMessage(FourCC("next"));
    };
    app.onMessage = [&](BMessage* message) {
        if (message->what != FourCC("next"))
            return;
        // ...so the application still runs when the next message arrives.
        runningAfterRefusal = app.IsRunning();
        // The window now agrees, so the second request ends the run.
        window->allowQuit = true;
        app.PostMessage(B_QUIT_REQUESTED);
    };
    app.Run();
    EXPECT_TRUE(runningAfterRefusal);
    EXPECT_EQ(app.CountWindows(), 0);
}

TEST(Application, WindowQuitFreesItAfterItsMessage)
{
    char* argv[] = {kProgram};
    BApplication::SetCommandLine(1, argv);
    TestApp app;
    RecordingWindow* window = new RecordingWindow;
    RecordingWindow::Report report;
    window->report = &report;
    window->Show();
    bool freedBeforeAppQuit = false;
    app.onReady = [&] {
        // The numbered message is queued behind the quit request yet still handled before the
        // window is freed, as report.received shows.
        window->PostMessage(B_QUIT_REQUESTED); // what the close box sends
        window->PostMessage(kNumbered);        // handled before the window goes
        app.PostMessage(FourCC("next"));
    };
    std::function<void()> check = [&] {
        if (app.CountWindows() == 0) {
            freedBeforeAppQuit = true;
            app.PostMessage(B_QUIT_REQUESTED);
        } else {
            // check posts itself again on the main thread until the window is gone, then ends the
            // run. It refers to itself by reference, so it must outlive Run.
            MainThread::Post(check);
        }
    };
    app.onMessage = [&](BMessage*) { MainThread::Post(check); };
    int32 before = app.CountWindows();
    app.Run();
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(freedBeforeAppQuit);
    EXPECT_EQ(report.received, 1);
}
