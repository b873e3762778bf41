/*
 * Exercises the toolkit-backed alert presenter through BAlert, by running a BApplication whose
 * ReadyToRun and MessageReceived hooks each test fills in with lambdas. Most tests raise the alert
 * on a worker thread. A guitest::Repeat callback on the main thread then finds the dialog window
 * by its title, inspects or measures it, and presses a button. The worker or the callback posts
 * the message that ends the run. Results come back through atomics or locals captured by reference
 * and are checked only after Run returns and the worker is joined. One test instead raises its
 * alerts on the main thread, and one raises an alert after the application's run is over.
 */
#include "FltkAlertPresenter.h"
#include "Alert.h"
#include "AlertPresenter.h"
#include "AppDefs.h"
#include "Application.h"
#include "GuiEvents.h"
#include "GuiScale.h"
#include "GuiTestSupport.h"
#include "MainThread.h"
#include "StopContext.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <atomic>
#include <memory>
#include <thread>
// Last: the X11 headers it brings define names that other headers use.
#include "WindowProperties.h"

namespace
{

// A writable array, because the argv handed to SetCommandLine holds char pointers rather than
// const ones.
char kProgram[] = "installer";

// Both hooks are std::function members that start empty. Each test sets them before Run, and an
// unset hook does nothing.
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
    // BRect edges are inclusive, so 20..219 by 20..69 spans 200 by 50.
    StatusWindow()
        : BWindow(BRect(20, 20, 219, 69), "Status", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                  B_NOT_RESIZABLE)
    {
    }
    // Counts only 'isud' messages. statuses is dereferenced without a check, so it must point at a
    // live counter before any such message arrives.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == FourCC("isud"))
            (*statuses)++;
    }
    std::atomic<int>* statuses = nullptr;
};

// Gives the application a command line of just the program name, so it does not see the test
// runner's own arguments.
void UseOwnCommandLine()
{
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

    // -2 is neither a button index nor the -1 that a dismissed alert returns, so it marks that Go
    // has not returned yet.
    std::atomic<int32> answer{-2};
    std::thread worker;
    // Held outside onReady so the polling callback lives on after ReadyToRun returns. It is
    // destroyed when the test ends.
    std::unique_ptr<guitest::Repeat> clicker;
    app.onReady = [&] {
        BMessenger status(window);
        // status is copied into the thread because the local messenger goes out of scope when
        // onReady returns, while the worker keeps running.
        worker = std::thread([&, status] {
            BAlert alert("Replace?", "An item of that name exists.", "Cancel", "Replace", nullptr,
                         B_WIDTH_AS_USUAL, B_INFO_ALERT);
            // A second thread sends five status messages to the window while the worker is blocked
            // in Go, so the window must handle them with the alert still open.
            std::thread reporter([status] {
                for (int i = 0; i < 5; i++)
                    status.SendMessage(FourCC("isud"));
            });
            answer = alert.Go();
            // Joined before the worker ends, so no std::thread is destroyed while still joinable.
            reporter.join();
        });
        // Press "Replace" once the dialog shows and the window has had its status lines.
        clicker = std::make_unique<guitest::Repeat>([&] {
            Fl_Window* dialog = guitest::FindWindow("Replace?");
            // Waits for the dialog and for all five status lines, so the answer is only given once
            // the window has shown that it kept handling messages.
            if (dialog == nullptr || statuses.load() < 5)
                return false;
            Fl_Button* replace = guitest::FindButton(dialog, "Replace");
            EXPECT_NE(replace, nullptr);
            if (replace == nullptr)
                return false;
            EXPECT_NE(guitest::FindButton(dialog, "Cancel"), nullptr);
            // do_callback fires the button's action directly, without a synthesized click.
            replace->do_callback();
            // Starts the polling loop in onMessage, which keeps the main loop turning until the
            // worker's Go has returned.
            app.PostMessage(FourCC("done"));
            return true;
        });
    };
    // Each message reposts 'done' while the answer still holds the -2 marker, polling once per
    // loop turn. Once Go has stored its result, the application is asked to quit.
    app.onMessage = [&](BMessage*) {
        if (answer.load() == -2)
            app.PostMessage(FourCC("done"));
        else
            app.PostMessage(B_QUIT_REQUESTED);
    };
    app.Run();
    // Run returns only after answer was set, so the worker is already past Go here.
    worker.join();
    // 1 is the index of the second button, "Replace", which is the one the clicker pressed.
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(statuses.load(), 5);
    // The closed dialog no longer counts as open.
    EXPECT_EQ(presenter.CountOpen(), 0);
}

TEST(FltkAlertPresenter, StopRequestClosesTheDialogAndTheWorkerLeaves)
{
    UseOwnCommandLine();
    AlertApp app;
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    // Carries the stop request. The worker registers it as its current context before raising the
    // alert.
    StopContext context;
    std::atomic<bool> threw{false};
    std::atomic<bool> returned{false};
    std::thread worker;
    std::unique_ptr<guitest::Repeat> stopper;
    bool dialogGone = false;
    app.onReady = [&] {
        worker = std::thread([&] {
            StopContext::SetCurrent(&context);
            try {
                // Nobody presses OK, so Go can only end through the stop request, by throwing
                // WorkerStopped.
                BAlert("Waiting", "Nobody answers this.", "OK").Go();
                returned = true;
            } catch (const WorkerStopped&) {
                threw = true;
            }
            // Reached on both the returned and the thrown path, so the context does not stay
            // registered.
            StopContext::SetCurrent(nullptr);
        });
        stopper = std::make_unique<guitest::Repeat>([&] {
            if (guitest::FindWindow("Waiting") == nullptr)
                return false;
            // The request comes only once the dialog is on screen, so it has to end a Go that is
            // already waiting.
            context.RequestStop();
            // This join blocks the main loop, so the worker must get out of Go with no event
            // handling going on.
            worker.join(); // the worker leaves without the main thread's help
            app.PostMessage(FourCC("gone"));
            return true;
        });
    };
    app.onMessage = [&](BMessage*) {
        // The dialog may outlast the worker. Each message reposts 'gone' until the presenter
        // counts no open dialog and no "Waiting" window remains, and only then quits.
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
    // -2 marks an alert whose Go has not returned.
    int32 byKey = -2, byEnter = -2;
    bool otherMessagesWaited = true;
    app.onReady = [&] {
        // While the application handles this message its own queue waits.
        app.PostMessage(FourCC("late"));
        // A local Repeat is enough here. Go below runs the dialog modally inside this handler and
        // returns only once the dialog is answered, so the callback outlives the dialog.
        guitest::Repeat typist([&] {
            Fl_Window* dialog = guitest::FindWindow("Keys");
            if (dialog == nullptr)
                return false;
            guitest::TypeKey(dialog, 'd'); // shortcut "D", either case
            return true;
        });
        BAlert alert("Keys", "Choose.", "Don't Replace", "Replace", nullptr, B_WIDTH_FROM_WIDEST,
                     B_WARNING_ALERT);
        // 'D' is set on button 0 and 'r' on button 1. The lowercase 'd' the typist sends must
        // still pick index 0.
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
        // A different width mode and alert type from the first dialog. The answer comes from
        // pressing "OK", the second button.
        byEnter =
            BAlert("Enter", "Stop.", "Cancel", "OK", nullptr, B_WIDTH_FROM_LABEL, B_STOP_ALERT)
                .Go();
        app.PostMessage(B_QUIT_REQUESTED);
    };
    app.onMessage = [&](BMessage* message) {
        // 'late' was posted before either alert opened. It only counts as having waited if both
        // answers were already in when it is handled.
        if (message->what == FourCC("late"))
            otherMessagesWaited = byKey != -2 && byEnter != -2;
    };
    app.Run();
    // 0 comes from the shortcut on "Don't Replace", and 1 from pressing "OK".
    EXPECT_EQ(byKey, 0);
    EXPECT_EQ(byEnter, 1);
    EXPECT_TRUE(otherMessagesWaited);
}

TEST(FltkAlertPresenter, AlertsAfterTheRunEndAreDismissed)
{
    UseOwnCommandLine();
    // Created before the application and used after the application is destroyed, so it outlives
    // the run.
    FltkAlertPresenter presenter;
    {
        AlertApp app;
        app.onReady = [&] { app.PostMessage(B_QUIT_REQUESTED); };
        app.Run();
    }
    // The scope begins only after the application's block has closed, so the alert below is raised
    // with no application running.
    ScopedAlertPresenter scope(&presenter);
    int32 answer = -2;
    // Joined straight away: with no application running, Go returns without anyone answering.
    std::thread late([&] { answer = BAlert("Late", "Nobody is left.", "OK").Go(); });
    late.join();
    // -1 is the answer of an alert dismissed without a button.
    EXPECT_EQ(answer, -1);
}

namespace
{

// What a dialog looked like on screen.
struct Shape {
    // Dialog size in pixels as laid out on screen.
    int width = 0, height = 0;
    bool lastCharacterShown = false; // without scrolling
    bool scrolledToEnd = false;      // the end reachable by scrolling
    // Text that the simulated drag selected.
    std::string selected;
};

// Searches only the dialog's direct children. Returns the first text display found, or nullptr
// when there is none.
Fl_Text_Display* TextOf(Fl_Window* dialog)
{
    for (int i = 0; i < dialog->children(); i++) {
        if (auto* text = dynamic_cast<Fl_Text_Display*>(dialog->child(i)))
            return text;
    }
    return nullptr;
}

} // namespace

TEST(FltkAlertPresenter, LongTextsWrapByCharacterGrowWiderFirstAndScrollWithinTheScreen)
{
    UseOwnCommandLine();
    AlertApp app;
    ASSERT_TRUE(app.HasDisplay()) << "run the GUI tests under xvfb-run";
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);

    std::string completion;
    // Repeats the sentence until the text reaches at least 1160 characters, then ends it with an
    // address that contains no spaces.
    while (completion.size() < 1160)
        completion += "The installation placed every item where it belongs. ";
    completion += "Write to support.department.of.the.product@example.invalid today.";
    // 150 'u' characters in one unbroken word can only be wrapped by character.
    std::string url = "See https://example.invalid/" + std::string(150, 'u') + "/end";
    std::string huge;
    // 400 lines, more than a screen can show, so the dialog has to scroll.
    for (int i = 0; i < 400; i++)
        huge += "Line " + std::to_string(i) + " of a very long notice.\n";
    const std::vector<std::string> texts = {completion, url, huge};

    std::vector<Shape> shapes;
    std::thread worker;
    std::unique_ptr<guitest::Repeat> watcher;
    app.onReady = [&] {
        // The alerts open one after another. Each Go returns only once the watcher has clicked OK,
        // and after the last one the worker asks the application to quit.
        worker = std::thread([&] {
            for (const std::string& text : texts) {
                BAlert alert("Notice", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
                             B_INFO_ALERT);
                alert.Go();
            }
            app.PostMessage(B_QUIT_REQUESTED);
        });
        watcher = std::make_unique<guitest::Repeat>([&] {
            Fl_Window* dialog = guitest::FindWindow("Notice");
            if (dialog == nullptr)
                return false;
            Fl_Text_Display* text = TextOf(dialog);
            EXPECT_NE(text, nullptr);
            // Returning true on a missing text display stops the watcher instead of retrying.
            if (text == nullptr)
                return true;
            // Flushes pending drawing so the measurements reflect the dialog as shown.
            Fl::flush();
            Shape shape;
            shape.width = dialog->w();
            shape.height = dialog->h();
            int x = 0, y = 0;
            // Position of the last character. position_to_xy returns nonzero only for a position
            // currently in view.
            int end = text->buffer()->length() - 1;
            shape.lastCharacterShown = text->position_to_xy(end, &x, &y) != 0;
            // Moves the cursor to the end and scrolls it into view, to learn whether scrolling can
            // reach the end.
            text->insert_position(end);
            text->show_insert_position();
            shape.scrolledToEnd = text->position_to_xy(end, &x, &y) != 0;
            // Back to the top, so the drag below starts on the first word.
            text->scroll(0, 0);
            // The first word is selected by dragging over it.
            int sx = 0, sy = 0;
            text->position_to_xy(0, &sx, &sy);
            int ex = 0, ey = 0;
            text->position_to_xy(3, &ex, &ey);
            // The press lands just inside the first character and the drag ends where character 3
            // begins, selecting characters 0 to 2.
            Fl::e_x = sx + 1;
            Fl::e_y = sy + 2;
            Fl::e_state = FL_BUTTON1;
            // Button 1 is held, which FLTK reports as FL_Button + 1.
            Fl::e_keysym = FL_Button + 1;
            Fl::e_clicks = 0;
            Fl::e_is_click = 1;
            Fl::handle(FL_PUSH, dialog);
            Fl::e_x = ex;
            Fl::e_is_click = 0; // the pointer moved
            Fl::handle(FL_DRAG, dialog);
            Fl::e_state = 0;
            Fl::handle(FL_RELEASE, dialog);
            // selection_text returns a malloc'd copy, so it is freed once copied into the Shape.
            char* selected = text->buffer()->selection_text();
            shape.selected = selected;
            free(selected);
            shapes.push_back(shape);
            // Clicks three pixels inside OK to close this dialog and let the worker raise the next
            // one.
            Fl_Button* ok = guitest::FindButton(dialog, "OK");
            EXPECT_NE(ok, nullptr);
            if (ok != nullptr)
                guitest::ClickAt(dialog, ok->x() + 3, ok->y() + 3);
            // Stops after the third dialog has been measured.
            return shapes.size() == texts.size();
        });
    };
    app.Run();
    worker.join();
    // Stops the watcher before the locals it captures are read and destroyed.
    watcher.reset();

    ASSERT_EQ(shapes.size(), 3u);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // Screen 0's area in pixels, used as the bound on dialog sizes.
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    // The long completion text: wider than the narrow alert, wider than tall, all shown.
    EXPECT_GT(shapes[0].width, Scaled(310));
    EXPECT_GT(shapes[0].width, shapes[0].height);
    EXPECT_TRUE(shapes[0].lastCharacterShown);
    // A short text with a long address: wrapped inside the dialog, nothing clipped.
    EXPECT_TRUE(shapes[1].lastCharacterShown);
    EXPECT_LE(shapes[1].width, sw);
    // A text taller than the screen: the dialog fits, the text scrolls to its end.
    EXPECT_LE(shapes[2].height, sh);
    EXPECT_FALSE(shapes[2].lastCharacterShown);
    EXPECT_TRUE(shapes[2].scrolledToEnd);
    for (size_t i = 0; i < shapes.size(); i++) {
        // Every text starts with a word of at least three letters, so the drag should select at
        // least two characters. The selection must also be a prefix of its text, which rfind(s, 0)
        // == 0 tests.
        EXPECT_GE(shapes[i].selected.size(), 2u);
        EXPECT_EQ(texts[i].rfind(shapes[i].selected, 0), 0u) << shapes[i].selected;
    }
}

TEST(FltkAlertPresenter, TheReturnGlyphLeavesTheDefaultLabelRoom)
{
    UseOwnCommandLine();
    AlertApp app;
    ASSERT_TRUE(app.HasDisplay()) << "run the GUI tests under xvfb-run";
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    std::vector<std::string> labels = {"Continue", "Restart Now", "Replace"};
    std::vector<int> room; // pixels between the label's end and the glyph, per label
    std::thread worker;
    std::unique_ptr<guitest::Repeat> watcher;
    app.onReady = [&] {
        worker = std::thread([&] {
            for (const std::string& label : labels) {
                BAlert alert("Glyph", "Restart now?", "Later", label.c_str(), nullptr,
                             B_WIDTH_AS_USUAL, B_IDEA_ALERT);
                alert.Go();
            }
            app.PostMessage(B_QUIT_REQUESTED);
        });
        watcher = std::make_unique<guitest::Repeat>([&] {
            Fl_Window* dialog = guitest::FindWindow("Glyph");
            if (dialog == nullptr)
                return false;
            // room holds one entry per dialog already measured, so its size indexes the label of
            // the dialog now shown.
            Fl_Button* button = guitest::FindButton(dialog, labels[room.size()]);
            EXPECT_NE(button, nullptr);
            if (button == nullptr)
                return true;
            // The toolkit draws the glyph in the last h (at most w/3) pixels less 4 and
            // centres the label in the rest.
            int glyph = std::min(button->h(), button->w() / 3);
            // fl_width measures with the current font, so the button's font is set first.
            fl_font(button->labelfont(), button->labelsize());
            int label = int(fl_width(button->label()));
            // For example, w 120 and h 30 give a glyph of 30. A label 50 wide is centred in 94
            // pixels, leaving (94-50)/2 = 22 to its right, so labelRight is 72 and the room is
            // 120-30-4-72 = 14.
            int labelRight = button->w() - glyph + 4 - (button->w() - glyph + 4 - label) / 2;
            room.push_back(button->w() - glyph - 4 - labelRight);
            guitest::ClickAt(dialog, button->x() + 3, button->y() + 3);
            return room.size() == labels.size();
        });
    };
    app.Run();
    worker.join();
    watcher.reset();
    ASSERT_EQ(room.size(), labels.size());
    for (size_t i = 0; i < labels.size(); i++)
        EXPECT_GE(room[i], 2) << labels[i];
}

TEST(FltkAlertPresenter, AlertsOpenCentredOverTheirWindowWithAScrollBarOnlyWhenNeeded)
{
    UseOwnCommandLine();
    AlertApp app;
    ASSERT_TRUE(app.HasDisplay()) << "run the GUI tests under xvfb-run";
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    StatusWindow* window = new StatusWindow;
    window->ResizeTo(Scaled(500), Scaled(300));
    window->MoveTo(Scaled(40), Scaled(60));
    window->Show();

    std::string huge;
    for (int i = 0; i < 400; i++)
        huge += "Line " + std::to_string(i) + " of a very long notice.\n";
    struct Case {
        std::string text;
        bool scrolls;
    };
    const std::vector<Case> cases = {
        {"Installation successfully completed.", false},
        {"Undo the changes made so far?\nWhat was placed goes again.", false},
        {"Installation completed, but these items could not be installed:\n\tTool\n\tDocs", false},
        {"The installation folder could not be shown. It is:\n\n/home/someone/Applications/Example "
         "with a rather long name that wraps",
         false},
        {huge, true},
    };
    struct Seen {
        bool scrollBar = false;
        int dx = 0, dy = 0;
        bool transient = false;
    };
    std::vector<Seen> seen;
    std::thread worker;
    std::unique_ptr<guitest::Repeat> watcher;
    app.onReady = [&] {
        worker = std::thread([&] {
            for (const Case& c : cases)
                BAlert("Notice", c.text.c_str(), "OK").Go();
            app.PostMessage(B_QUIT_REQUESTED);
        });
        watcher = std::make_unique<guitest::Repeat>([&] {
            Fl_Window* dialog = guitest::FindWindow("Notice");
            // Waits until the dialog is shown on screen, so its position is measured as displayed.
            if (dialog == nullptr || !guitest::IsShownOnScreen(dialog))
                return false;
            Fl::flush();
            Seen look;
            Fl_Text_Display* text = TextOf(dialog);
            // Looks through the text display's own children for a visible vertical scrollbar.
            // Without a text display, no scrollbar is recorded.
            for (int i = 0; text != nullptr && i < text->children(); i++) {
                auto* bar = dynamic_cast<Fl_Scrollbar*>(text->child(i));
                if (bar != nullptr && bar->type() == FL_VERTICAL && bar->visible())
                    look.scrollBar = true;
            }
            Fl_Window* main = window->FlWindow();
            // dx and dy are the offsets between the centres of the dialog and the main window. 0
            // means exactly centred.
            look.dx = (dialog->x() + dialog->w() / 2) - (main->x() + main->w() / 2);
            look.dy = (dialog->y() + dialog->h() / 2) - (main->y() + main->h() / 2);
            // The dialog must be marked transient for the main window's X window.
            look.transient = guitest::TransientFor(dialog) == fl_xid(main);
            seen.push_back(look);
            Fl_Button* ok = guitest::FindButton(dialog, "OK");
            if (ok != nullptr)
                ok->do_callback();
            return seen.size() == cases.size();
        });
    };
    app.Run();
    worker.join();
    watcher.reset();
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        // Labels each failure with the first 40 characters of its text.
        SCOPED_TRACE(cases[i].text.substr(0, 40));
        EXPECT_EQ(seen[i].scrollBar, cases[i].scrolls);
        EXPECT_TRUE(seen[i].transient);
        if (!cases[i].scrolls) {
            EXPECT_LE(std::abs(seen[i].dx), 2);
            EXPECT_LE(std::abs(seen[i].dy), 2);
        }
    }
}
