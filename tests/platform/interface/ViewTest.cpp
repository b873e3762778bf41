/*
 * Exercises the view tree built on FLTK windows: finding views by name, placing widgets through
 * the GUI scale, hiding, coordinate conversion, detaching and deleting views, and pulses. It also
 * covers shortcuts and turning toolkit pointer and key events into window state and messages.
 * Windows come from MakeWindow and are freed by WindowPtr when each test ends. Posted messages are
 * only seen after MainThread::Drain runs them.
 */
#include "View.h"
#include "AppDefs.h"
#include "GuiScale.h"
#include "MainThread.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A window freed at the end of a test (tests run without an application).
struct WindowDeleter {
    void operator()(BWindow* window) const { delete window; }
};
using WindowPtr = std::unique_ptr<BWindow, WindowDeleter>;

WindowPtr MakeWindow()
{
    return WindowPtr(new BWindow(BRect(0, 0, 455, 257), "InstallerWin", B_TITLED_WINDOW_LOOK,
                                 B_NORMAL_WINDOW_FEEL,
                                 B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE));
}

// Counts AttachedToWindow and Pulse calls; it asks for pulses with B_PULSE_NEEDED, which the pulse
// test relies on.
class CountingView : public BView
{
public:
    CountingView(BRect frame, const char* name)
        : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_PULSE_NEEDED)
    {
    }
    void AttachedToWindow() override { attached++; }
    void Pulse() override { pulses++; }
    int attached = 0;
    int pulses = 0;
};

} // namespace

TEST(View, FindViewSearchesTheWholeTreeByName)
{
    WindowPtr window = MakeWindow();
    BView* background = new BView(window->Bounds(), "bgview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    window->AddChild(background);
    BView* box = new BView(BRect(165, 10, 445, 216), "install_box", B_FOLLOW_NONE, 0);
    background->AddChild(box);
    BView* label = new BView(BRect(10, 15, 60, 30), "install_type_label", 0, 0);
    box->AddChild(label);

    EXPECT_EQ(window->FindView("bgview"), background);
    EXPECT_EQ(window->FindView("install_box"), box);
    // The label sits two levels down, so FindView searches below direct children too.
    EXPECT_EQ(window->FindView("install_type_label"), label);
    EXPECT_EQ(window->FindView("missing"), nullptr);
    EXPECT_EQ(label->Parent(), box);
    EXPECT_EQ(label->Window(), window.get());
    EXPECT_EQ(box->CountChildren(), 1);
    EXPECT_EQ(window->CountChildren(), 1);
}

TEST(View, WidgetsArePlacedInWindowPixelsThroughTheScale)
{
    float saved = GuiScale();
    SetGuiScale(2);
    WindowPtr window = MakeWindow();
    BView* box = new BView(BRect(165, 10, 445, 216), "box", 0, 0);
    window->AddChild(box);
    // A toolkit widget wrapped by a view: the view sets its geometry.
    BView* button = new BView(BRect(10, 20, 89, 39), "button", 0, 0, new Fl_Button(0, 0, 1, 1));
    box->AddChild(button);
    // Frames are inclusive: 0 to 455 is 456 pixels, doubled to 912.
    EXPECT_EQ(window->FlWindow()->w(), 912);
    // The button's window position is the box's left 165 plus its own 10, giving 175 before
    // scaling. Its width, 89 - 10 + 1 = 80, becomes 160.
    EXPECT_EQ(button->Widget()->x(), 2 * 175);
    EXPECT_EQ(button->Widget()->y(), 2 * 30);
    EXPECT_EQ(button->Widget()->w(), 160);
    EXPECT_EQ(button->Widget()->h(), 40);
    box->MoveTo(100, 0);
    EXPECT_EQ(button->Widget()->x(), 2 * 110);
    // Restores the scale so later tests see the original value.
    SetGuiScale(saved);
}

TEST(View, HidingAParentHidesItsChildren)
{
    WindowPtr window = MakeWindow();
    BView* page = new BView(BRect(0, 0, 100, 100), "page", 0, 0);
    BView* child = new BView(BRect(5, 5, 20, 20), "child", 0, 0);
    page->AddChild(child);
    window->AddChild(page);
    EXPECT_FALSE(child->IsHidden());
    page->Hide();
    // The child was never hidden itself; it reports hidden because its parent is.
    EXPECT_TRUE(child->IsHidden());
    EXPECT_FALSE(child->Widget()->visible_r());
    page->Show();
    EXPECT_FALSE(child->IsHidden());
}

TEST(View, ConvertsBetweenViewWindowAndScreen)
{
    WindowPtr window = MakeWindow();
    window->MoveTo(100, 50);
    BView* outer = new BView(BRect(10, 20, 200, 200), "outer", 0, 0);
    BView* inner = new BView(BRect(5, 6, 50, 50), "inner", 0, 0);
    outer->AddChild(inner);
    window->AddChild(outer);
    // The point moves by inner's offset (5, 6) and outer's (10, 20) to reach window coordinates,
    // then by the window's position (100, 50) to reach the screen.
    EXPECT_EQ(inner->ConvertToWindow(BPoint(1, 1)), BPoint(16, 27));
    EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 1)), BPoint(116, 77));
    EXPECT_EQ(inner->ConvertFromScreen(BPoint(116, 77)), BPoint(1, 1));
    // Bounds keep the frame's size but start at the origin: 50 - 5 = 45 and 50 - 6 = 44.
    EXPECT_EQ(inner->Bounds(), BRect(0, 0, 45, 44));
}

TEST(View, RemovingAndDeletingViewsKeepsTheTreeConsistent)
{
    WindowPtr window = MakeWindow();
    CountingView* view = new CountingView(BRect(0, 0, 10, 10), "counting");
    BView* parent = new BView(BRect(0, 0, 100, 100), "parent", 0, 0);
    parent->AddChild(view);
    // AttachedToWindow runs only once the parent joins a window, not when the view is added to a
    // parent that has none.
    EXPECT_EQ(view->attached, 0); // not in a window yet
    window->AddChild(parent);
    EXPECT_EQ(view->attached, 1);
    window->SetDefaultButton(view);
    // Removal also clears the window's default button and hides the view from FindView; the test
    // then deletes the view itself.
    EXPECT_TRUE(parent->RemoveChild(view));
    EXPECT_EQ(view->Window(), nullptr);
    EXPECT_EQ(window->DefaultButton(), nullptr);
    EXPECT_EQ(window->FindView("counting"), nullptr);
    delete view;
    BView* doomed = new BView(BRect(0, 0, 5, 5), "doomed", 0, 0);
    parent->AddChild(doomed);
    delete doomed; // a view freed directly leaves its parent
    EXPECT_EQ(parent->CountChildren(), 0);
}

TEST(View, PulseReachesViewsThatAskForIt)
{
    WindowPtr window = MakeWindow();
    CountingView* view = new CountingView(BRect(0, 0, 10, 10), "pulsing");
    window->AddChild(view);
    // Each posted B_PULSE is delivered once Drain runs the queue, so two posts give two calls.
    window->PostMessage(B_PULSE);
    window->PostMessage(B_PULSE);
    MainThread::Drain();
    EXPECT_EQ(view->pulses, 2);
}

TEST(Window, ReportsItsTypeAndShortcuts)
{
    WindowPtr window = MakeWindow();
    EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
    EXPECT_STREQ(window->Title(), "InstallerWin");
    window->AddShortcut('w', B_COMMAND_KEY);
    EXPECT_TRUE(window->HasShortcut('w', B_COMMAND_KEY));
    window->RemoveShortcut('w', B_COMMAND_KEY);
    EXPECT_FALSE(window->HasShortcut('w', B_COMMAND_KEY));
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 455, 257));
}

namespace
{

// Keeps the key messages it receives.
class KeyWindow : public BWindow
{
public:
    KeyWindow()
        : BWindow(BRect(0, 0, 199, 99), "Keys", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
    {
    }
    // Stores copies of key-down messages so they can be checked after dispatch; other messages are
    // ignored.
    void MessageReceived(BMessage* message) override
    {
        if (message->what == B_KEY_DOWN)
            keys.push_back(*message);
    }
    std::vector<BMessage> keys;
};

} // namespace

TEST(Window, ShiftF1BecomesAKeyDownMessageAndThePointerIsTracked)
{
    std::unique_ptr<KeyWindow> window(new KeyWindow);
    BView* left = new BView(BRect(0, 0, 99, 99), "left", 0, 0);
    BView* right = new BView(BRect(100, 0, 199, 99), "right", 0, 0);
    BView* inner = new BView(BRect(10, 10, 30, 30), "inner", 0, 0);
    right->AddChild(inner);
    window->AddChild(left);
    window->AddChild(right);
    window->Show();

    // Event coordinates are in scaled window pixels. Window point (115, 15) falls in right (100 to
    // 199) and, at (15, 15) within right, inside inner's 10 to 30 square.
    Fl::e_x = Scaled(115);
    Fl::e_y = Scaled(15);
    window->FlWindow()->handle(FL_MOVE);
    EXPECT_EQ(window->LastMouseMovedView(), inner);
    Fl::e_x = Scaled(5);
    window->FlWindow()->handle(FL_MOVE);
    EXPECT_EQ(window->LastMouseMovedView(), left);

    Fl::e_keysym = FL_F + 1;
    Fl::e_state = FL_SHIFT;
    // F1 produces no text, so the event text is empty.
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::handle(FL_KEYDOWN, window->FlWindow());
    // Clears the global shift state so later events do not inherit it.
    Fl::e_state = 0;
    MainThread::Drain();
    ASSERT_EQ(window->keys.size(), 1u);
    EXPECT_EQ(window->keys[0].GetInt32("key"), B_F1_KEY);
    EXPECT_TRUE(window->keys[0].GetInt32("modifiers") & B_SHIFT_KEY);
    window->Hide();
}
