/*
 * These tests run real application loops with an FltkAlertPresenter installed through
 * ScopedAlertPresenter, and check how BAlert::Go behaves in four cases: from a worker thread, from
 * the main thread, when a stop is requested, and after the application's run has ended. Each test
 * sets AlertApp's onReady and onMessage hooks before Run. onReady starts the scene.
 * guitest::Repeat callbacks return false while their dialog is not ready and true once they have
 * acted. onMessage keeps reposting a message until the awaited state holds, then posts
 * B_QUIT_REQUESTED. Answers are button indexes, and -2 stands for "not answered yet".
 */
#include "FltkAlertPresenter.h"
#include "Alert.h"
#include "AlertPresenter.h"
#include "AppDefs.h"
#include "Application.h"
#include "GuiTestSupport.h"
#include "MainThread.h"
#include "StopContext.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

// argv needs a writable char*, hence an array rather than a string literal.
char kProgram[] = "installer";

class AlertApp : public BApplication
{
public:
    AlertApp() : BApplication("application/x-vnd.velquor-test") {}
    void ReadyToRun() override
    {
        if (onReady)
            onReady();
    }
    void MessageReceived(BMessage* message) override
    {
        if (onMessage)
            onMessage(message);
    }
    std::function<void()> onReady;
    std::function<void(BMessage*)> onMessage;
};

// Status lines, as the installer window receives them while a worker waits in an alert.
class StatusWindow : public BWindow
{
public:
    StatusWindow()
        : BWindow(BRect(20, 20, 219, 69), "Status", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                  B_NOT_RESIZABLE)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        // Counts only "isud" messages; statuses must point at a live counter before any arrives.
        if (message->what == FourCC("isud"))
            (*statuses)++;
    }
    std::atomic<int>* statuses = nullptr;
};

void UseOwnCommandLine()
{
    // Each test sets the command line before constructing its AlertApp.
    char* argv[] = {kProgram};
    BApplication::SetCommandLine(1, argv);
}

} // namespace

TEST(FltkAlertPresenter, AnswersAWorkersAlertWhileTheWindowKeepsWorking)
{
    UseOwnCommandLine();
    AlertApp app;
    ASSERT_TRUE(app.HasDisplay()) << "run the GUI tests under xvfb-run";
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    StatusWindow* window = new StatusWindow;
    std::atomic<int> statuses{0};
    window->statuses = &statuses;
    window->Show();

    std::atomic<int32> answer{-2};
    std::thread worker;
    std::unique_ptr<guitest::Repeat> clicker;
    app.onReady = [&] {
        BMessenger status(window);
        // The messenger is copied into the worker and again into the reporter, so neither thread
        // depends on a stack object of onReady.
        worker = std::thread([&, status] {
            BAlert alert("Replace?", "An item of that name exists.", "Cancel", "Replace", nullptr,
                         B_WIDTH_AS_USUAL, B_INFO_ALERT);
            // Five status messages are sent while the worker is blocked in Go. The window can
            // count them only if the application keeps running while the alert is open.
            std::thread reporter([status] {
                for (int i = 0; i < 5; i++)
                    status.SendMessage(FourCC("isud"));
            });
            answer = alert.Go();
            reporter.join();
        });
        // Press "Replace" once the dialog shows and the window has had its status lines.
        clicker = std::make_unique<guitest::Repeat>([&] {
            Fl_Window* dialog = guitest::FindWindow("Replace?");
            // The button is pressed only once the dialog shows and all five statuses have arrived.
            if (dialog == nullptr || statuses.load() < 5)
                return false;
            Fl_Button* replace = guitest::FindButton(dialog, "Replace");
            EXPECT_NE(replace, nullptr);
            if (replace == nullptr)
                return false;
            EXPECT_NE(guitest::FindButton(dialog, "Cancel"), nullptr);
            replace->do_callback();
            // Starts the onMessage loop, which reposts "done" until the worker has stored its
            // answer, then quits. This keeps Run from ending before Go returns.
            app.PostMessage(FourCC("done"));
            return true;
        });
    };
    app.onMessage = [&](BMessage*) {
        if (answer.load() == -2)
            app.PostMessage(FourCC("done"));
        else
            app.PostMessage(B_QUIT_REQUESTED);
    };
    app.Run();
    worker.join();
    // "Replace" is the second button, index 1.
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(statuses.load(), 5);
    EXPECT_EQ(presenter.CountOpen(), 0);
}

TEST(FltkAlertPresenter, StopRequestClosesTheDialogAndTheWorkerLeaves)
{
    UseOwnCommandLine();
    AlertApp app;
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    StopContext context;
    std::atomic<bool> threw{false};
    std::atomic<bool> returned{false};
    std::thread worker;
    std::unique_ptr<guitest::Repeat> stopper;
    bool dialogGone = false;
    app.onReady = [&] {
        worker = std::thread([&] {
            // Go on this thread watches the context; a stop makes it throw WorkerStopped instead
            // of returning.
            StopContext::SetCurrent(&context);
            try {
                BAlert("Waiting", "Nobody answers this.", "OK").Go();
                returned = true;
            } catch (const WorkerStopped&) {
                threw = true;
            }
            StopContext::SetCurrent(nullptr);
        });
        stopper = std::make_unique<guitest::Repeat>([&] {
            if (guitest::FindWindow("Waiting") == nullptr)
                return false;
            context.RequestStop();
            // Joining on the main thread inside the callback shows the stop does not need the main
            // loop to dispatch anything.
            worker.join(); // the worker leaves without the main thread's help
            app.PostMessage(FourCC("gone"));
            return true;
        });
    };
    app.onMessage = [&](BMessage*) {
        // Reposts until the presenter counts no open dialog and the window is gone.
        if (presenter.CountOpen() != 0 || guitest::FindWindow("Waiting") != nullptr) {
            app.PostMessage(FourCC("gone"));
            return;
        }
        dialogGone = true;
        app.PostMessage(B_QUIT_REQUESTED);
    };
    app.Run();
    EXPECT_TRUE(threw.load());
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(dialogGone);
}

TEST(FltkAlertPresenter, MainThreadAlertRunsModallyAndTakesShortcuts)
{
    UseOwnCommandLine();
    AlertApp app;
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    int32 byKey = -2, byEnter = -2;
    bool otherMessagesWaited = true;
    app.onReady = [&] {
        // While the application handles this message its own queue waits.
        app.PostMessage(FourCC("late"));
        guitest::Repeat typist([&] {
            Fl_Window* dialog = guitest::FindWindow("Keys");
            if (dialog == nullptr)
                return false;
            // A lowercase 'd' selects button 0, whose shortcut was set as 'D'.
            guitest::TypeKey(dialog, 'd'); // shortcut "D", either case
            return true;
        });
        BAlert alert("Keys", "Choose.", "Don't Replace", "Replace", nullptr, B_WIDTH_FROM_WIDEST,
                     B_WARNING_ALERT);
        alert.SetShortcut(0, 'D');
        alert.SetShortcut(1, 'r');
        byKey = alert.Go();

        guitest::Repeat enter([&] {
            Fl_Window* dialog = guitest::FindWindow("Enter");
            if (dialog == nullptr)
                return false;
            // The last button is the default one.
            Fl_Button* ok = guitest::FindButton(dialog, "OK");
            if (ok == nullptr)
                return false;
            ok->do_callback();
            return true;
        });
        byEnter =
            BAlert("Enter", "Stop.", "Cancel", "OK", nullptr, B_WIDTH_FROM_LABEL, B_STOP_ALERT)
                .Go();
        app.PostMessage(B_QUIT_REQUESTED);
    };
    app.onMessage = [&](BMessage* message) {
        if (message->what == FourCC("late"))
            otherMessagesWaited = byKey != -2 && byEnter != -2;
    };
    app.Run();
    EXPECT_EQ(byKey, 0);
    EXPECT_EQ(byEnter, 1);
    EXPECT_TRUE(otherMessagesWaited);
}

TEST(FltkAlertPresenter, AlertsAfterTheRunEndAreDismissed)
{
    UseOwnCommandLine();
    // The application has run and been destroyed before the presenter is installed.
    FltkAlertPresenter presenter;
    {
        AlertApp app;
        app.onReady = [&] { app.PostMessage(B_QUIT_REQUESTED); };
        app.Run();
    }
    ScopedAlertPresenter scope(&presenter);
    int32 answer = -2;
    // With no application left, Go returns -1 without showing a dialog, so the join does not
    // block.
    std::thread late([&] { answer = BAlert("Late", "Nobody is left.", "OK").Go(); });
    late.join();
    EXPECT_EQ(answer, -1);
}
