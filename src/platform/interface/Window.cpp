/*
 * Implements BWindow over a double-buffered toolkit window (WindowWidget) and keeps each live
 * window in sWindows, so toolkit windows can be mapped back to their owners. A process-wide
 * event-dispatch hook turns key-downs into B_KEY_DOWN messages posted to the window. WindowWidget
 * handles Return for the default button, Tab navigation, pointer tracking, activation messages,
 * resizes that the views follow by their resizing modes, and the close box. Calls that change the
 * toolkit window go through OnMainThread, which runs them at once on the main thread or posts them
 * with a weak liveness flag, so that a window deleted in the meantime skips them. DispatchMessage
 * handles quit, pulse, activation and screen-change messages itself before handing the rest to
 * BLooper.
 */
#include "Window.h"

#include "AppDefs.h"
#include "DisplayDriver.h"
#include "FltkBitmap.h"
#include "GuiScale.h"
#include "MainThread.h"
#include "View.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{

std::vector<BWindow*> sWindows; // main thread only
std::string sWindowClass;       // main thread only

// Moves and sizes a view by its resizing mode for a change of its parent's size.
BRect Followed(BRect frame, uint32 mode, float dw, float dh)
{
    // The low nibble holds the horizontal mode and the next one the vertical mode. For example,
    // with dw 40, B_FOLLOW_H_CENTER moves the frame 20 to the right, B_FOLLOW_LEFT_RIGHT widens it
    // by 40, and any other horizontal mode leaves it as it was.
    uint32 horizontal = mode & 0x0f, vertical = mode & 0xf0;
    if (horizontal == B_FOLLOW_RIGHT)
        frame.OffsetBy(dw, 0);
    else if (horizontal == B_FOLLOW_LEFT_RIGHT)
        frame.right += dw;
    else if (horizontal == B_FOLLOW_H_CENTER)
        frame.OffsetBy(dw / 2, 0);
    if (vertical == B_FOLLOW_BOTTOM)
        frame.OffsetBy(0, dh);
    else if (vertical == B_FOLLOW_TOP_BOTTOM)
        frame.bottom += dh;
    else if (vertical == B_FOLLOW_V_CENTER)
        frame.OffsetBy(0, dh / 2);
    return frame;
}

void FollowParent(BView* view, float dw, float dh)
{
    BRect before = view->Frame();
    BRect after = Followed(before, view->ResizingMode(), dw, dh);
    // The view is moved only when its top-left changed, so views that stay in place skip MoveTo's
    // Relayout.
    if (after.LeftTop() != before.LeftTop())
        view->MoveTo(after.left, after.top);
    // Children follow this view's own change in size, not the parent's. A view that does not grow
    // passes zero to its children, and they stay where they are.
    float cw = after.Width() - before.Width(), ch = after.Height() - before.Height();
    if (cw != 0 || ch != 0) {
        // Children are placed before this view is resized, so FrameResized, which ResizeTo calls,
        // already sees them in their new places.
        for (int32 i = 0; i < view->CountChildren(); i++)
            FollowParent(view->ChildAt(i), cw, ch);
        view->ResizeTo(after.Width(), after.Height());
    }
}

bigtime_t Now()
{
    // These are steady-clock microseconds, so "when" values can be compared only within one run.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32 Modifiers()
{
    int state = Fl::event_state();
    uint32 modifiers = 0;
    if (state & FL_SHIFT)
        modifiers |= B_SHIFT_KEY;
    if (state & FL_CTRL)
        modifiers |= B_CONTROL_KEY;
    // Alt maps to the command key and Meta to the option key.
    if (state & FL_ALT)
        modifiers |= B_COMMAND_KEY;
    if (state & FL_META)
        modifiers |= B_OPTION_KEY;
    if (state & FL_CAPS_LOCK)
        modifiers |= B_CAPS_LOCK;
    if (state & FL_NUM_LOCK)
        modifiers |= B_NUM_LOCK;
    return modifiers;
}

// The key-down message for the toolkit's current key event.
BMessage KeyDownMessage()
{
    int key = Fl::event_key();
    int32 raw = 0;
    // event_text can be null, so it falls back to an empty string.
    std::string bytes = Fl::event_text() != nullptr ? Fl::event_text() : "";
    // FL_F+1 to FL_F+12 are F1 to F12, so FL_F+1 gives B_F1_KEY. These keys carry B_FUNCTION_KEY
    // as their bytes. Only function keys and Escape set "key"; every other key leaves it at 0.
    if (key > FL_F && key <= FL_F + 12) {
        raw = B_F1_KEY + (key - FL_F - 1);
        bytes = std::string(1, B_FUNCTION_KEY);
    } else if (key == FL_Escape) {
        raw = 0x01;
        bytes = std::string(1, B_ESCAPE);
    } else if (key == FL_Enter || key == FL_KP_Enter) {
        bytes = std::string(1, B_ENTER);
    } else if (key == FL_Tab) {
        bytes = std::string(1, B_TAB);
    } else if (key == FL_BackSpace) {
        bytes = std::string(1, B_BACKSPACE);
    } else if (key == FL_Delete) {
        bytes = std::string(1, B_DELETE);
    } else if (key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down) {
        char arrow = key == FL_Left    ? B_LEFT_ARROW
                     : key == FL_Right ? B_RIGHT_ARROW
                     : key == FL_Up    ? B_UP_ARROW
                                       : B_DOWN_ARROW;
        bytes = std::string(1, arrow);
    }
    BMessage message(B_KEY_DOWN);
    message.AddInt64("when", Now());
    message.AddInt32("modifiers", int32(Modifiers()));
    message.AddInt32("key", raw);
    message.AddString("bytes", bytes.c_str());
    // raw_char is the first byte of "bytes", or 0 when there are none.
    message.AddInt8("raw_char", bytes.empty() ? 0 : int8(bytes[0]));
    return message;
}

// Sees every toolkit event first: key-downs become window messages and pointer moves
// track the view under the pointer; then the toolkit handles the event as usual.
int DispatchEvent(int event, Fl_Window* window)
{
    // Key-downs in toolkit windows that no BWindow made go only to the toolkit.
    if (BWindow* owner = BWindow::FromFlWindow(window)) {
        if (event == FL_KEYDOWN)
            owner->PostMessage(KeyDownMessage());
    }
    // Posting the message does not consume the event, so widgets still receive the key through the
    // toolkit's default dispatch.
    return Fl::handle_(event, window);
}

void PulseViews(BView* view)
{
    // Visits the views depth first, parent before children, and pulses only the views that have
    // B_PULSE_NEEDED.
    if (view->Flags() & B_PULSE_NEEDED)
        view->Pulse();
    for (int32 i = 0; i < view->CountChildren(); i++)
        PulseViews(view->ChildAt(i));
}

// The deepest shown view whose widget holds the point (window pixels).
BView* ViewAt(BView* view, int x, int y)
{
    // A hidden view hides its subtree, so none of its descendants are searched.
    if (view->IsHidden())
        return nullptr;
    Fl_Widget* widget = view->Widget();
    if (x < widget->x() || y < widget->y() || x >= widget->x() + widget->w() ||
        y >= widget->y() + widget->h())
        return nullptr;
    // Children are tried from last to first, so where two children overlap the later child wins.
    for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
        if (BView* inner = ViewAt(view->ChildAt(i), x, y))
            return inner;
    }
    return view;
}

BView* ViewWithWidget(BView* view, const Fl_Widget* widget)
{
    // Searches depth first and returns the first view whose widget matches.
    if (view->Widget() == widget)
        return view;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        if (BView* found = ViewWithWidget(view->ChildAt(i), widget))
            return found;
    }
    return nullptr;
}

} // namespace

// The toolkit window of a BWindow.
class WindowWidget : public Fl_Double_Window
{
public:
    // end() keeps widgets made later from being added to the window, and resizable(nullptr) stops
    // the toolkit from scaling children. On a resize, the resize override below moves the views by
    // their modes instead.
    WindowWidget(BWindow* owner, int x, int y, int w, int h)
        : Fl_Double_Window(x, y, w, h), fOwner(owner)
    {
        end();
        resizable(nullptr);
        callback(Close, this);
    }

    int handle(int event) override
    {
        // Return arrives as a shortcut when no widget used it as a key, and it goes to
        // PressDefault before the window handles it.
        if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter))
            return PressDefault();
        int used = Fl_Double_Window::handle(event);
        // A Tab that no widget used, with no Ctrl, Alt or Meta held, runs Navigate; Shift reverses
        // the direction.
        if (event == FL_KEYBOARD && !used && Fl::event_key() == FL_Tab &&
            !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)))
            return Navigate((Fl::event_state() & FL_SHIFT) == 0);
        if (event == FL_MOVE || event == FL_ENTER || event == FL_DRAG) {
            // Pointer motion records which view is under the pointer, and the event is reported as
            // used.
            fOwner->ViewUnderPointer(Fl::event_x(), Fl::event_y());
            used = 1;
        }
        if (event == FL_FOCUS || event == FL_UNFOCUS) {
            // Focus changes become B_WINDOW_ACTIVATED messages posted to the looper, with "active"
            // true when the window gains focus.
            BMessage activated(B_WINDOW_ACTIVATED);
            activated.AddBool("active", event == FL_FOCUS);
            fOwner->PostMessage(activated);
        }
        return used;
    }

    void resize(int x, int y, int w, int h) override
    {
        // The old position and size are read before the base resize overwrites them.
        bool moved = x != this->x() || y != this->y();
        int dw = w - this->w(), dh = h - this->h();
        Fl_Double_Window::resize(x, y, w, h);
        // The change in pixels is unscaled into layout units for FollowResize. FrameMoved runs
        // only once the window is shown, so placing a window before it is shown calls no hook.
        if (dw != 0 || dh != 0)
            fOwner->FollowResize(Unscaled(dw), Unscaled(dh));
        if (moved && shown())
            fOwner->FrameMoved(BPoint(Unscaled(x), Unscaled(y)));
    }

    void draw() override
    {
        Fl_Double_Window::draw();
        // The bordered look: a thin dark line around the contents.
        if (fOwner->Look() == B_BORDERED_WINDOW_LOOK) {
            fl_color(fl_rgb_color(96, 96, 96));
            fl_rect(0, 0, w(), h());
        }
    }

    BWindow* Owner() const { return fOwner; }

private:
    // Return presses the default button when it takes presses, and does nothing else
    // (the toolkit would move the focus on instead).
    int PressDefault()
    {
        BView* button = fOwner->DefaultButton();
        // active_r and visible_r require the button and all its parents to be active and visible.
        // The press is consumed whether or not a button took it.
        if (button != nullptr && button->Widget()->active_r() && button->Widget()->visible_r())
            button->Widget()->handle(FL_SHORTCUT);
        return 1;
    }

    // Tab and Shift-Tab walk every control that takes the focus, in the order the views
    // were made (the window's reading order), wrapping at the ends; the toolkit's own
    // walk stays inside the innermost group.
    int Navigate(bool forward)
    {
        std::vector<Fl_Widget*> order;
        Collect(this, order);
        if (order.empty())
            return 0;
        Fl_Widget* focus = Fl::focus();
        int count = int(order.size());
        // current stays -1 when the focus is outside the list, so a forward walk starts at index
        // 0.
        int current = -1;
        for (int i = 0; i < count; i++) {
            if (order[i] == focus)
                current = i;
        }
        for (int step = 1; step <= count; step++) {
            int index = forward ? current + step : current - step;
            // The double modulo wraps negative indices: going backward from index 0 with 4
            // controls, -1 becomes 3.
            Fl_Widget* candidate = order[((index % count) + count) % count];
            // Coming round to the focused widget again means no other control took the focus.
            if (candidate == focus)
                break;
            Fl_Group* group = candidate->as_group();
            // A group that already holds the focus is skipped. Its own controls appear in the list
            // as separate entries.
            if (group != nullptr && focus != nullptr && group->contains(focus))
                continue;
            if (candidate->take_focus()) {
                // A group that only passed the focus on counts as its first control.
                if (Fl::focus() != candidate && !candidate->contains(Fl::focus()))
                    continue;
                return 1;
            }
        }
        return 0;
    }

    static void Collect(Fl_Group* group, std::vector<Fl_Widget*>& order)
    {
        for (int i = 0; i < group->children(); i++) {
            Fl_Widget* child = group->child(i);
            // Hidden or inactive widgets are skipped together with everything inside them. A group
            // that takes the focus itself comes before its children, in the order they were added.
            if (!child->visible() || !child->active())
                continue;
            if (child->visible_focus())
                order.push_back(child);
            if (Fl_Group* inner = child->as_group())
                Collect(inner, order);
        }
    }

    // The close box asks the window to quit; Escape does not close windows.
    static void Close(Fl_Widget*, void* data)
    {
        // The toolkit also runs the window callback for Escape, and that case is ignored here.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
            return;
        // The close box posts B_QUIT_REQUESTED. QuitRequested then decides, in DispatchMessage,
        // whether Quit runs.
        static_cast<WindowWidget*>(data)->fOwner->PostMessage(B_QUIT_REQUESTED);
    }

    BWindow* fOwner;
};

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32)
    : BLooper(title), fLook(look), fFeel(feel), fFlags(flags)
{
    Init(frame, title);
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title), fLook(B_TITLED_WINDOW_LOOK), fFeel(B_NORMAL_WINDOW_FEEL), fFlags(flags)
{
    // Maps the window type to a look and a feel. Titled and unlisted types keep the titled look
    // and the normal feel.
    switch (type) {
    case B_MODAL_WINDOW:
        fLook = B_MODAL_WINDOW_LOOK;
        fFeel = B_MODAL_APP_WINDOW_FEEL;
        break;
    case B_DOCUMENT_WINDOW:
        fLook = B_DOCUMENT_WINDOW_LOOK;
        break;
    case B_BORDERED_WINDOW:
        fLook = B_BORDERED_WINDOW_LOOK;
        break;
    case B_FLOATING_WINDOW:
        fLook = B_FLOATING_WINDOW_LOOK;
        fFeel = B_FLOATING_APP_WINDOW_FEEL;
        break;
    default:
        break;
    }
    Init(frame, title);
}

void BWindow::Init(BRect frame, const char* title)
{
    // The first window made in the process installs the event-dispatch hook; later windows skip
    // it.
    static bool sHooked = false;
    MainThread::Init();
    if (!sHooked) {
        Fl::event_dispatch(DispatchEvent);
        sHooked = true;
    }
    fTitle = title != nullptr ? title : "";
    // A fresh liveness flag. The closures that OnMainThread posts hold only weak references to it.
    fAlive = std::make_shared<bool>(true);
    // The current group is cleared so the new window is not added inside any group that is still
    // open.
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    // The frame's inclusive edges become a pixel size: a frame from 0 to 399 gives a width of
    // ScaledSpan(0, 400).
    fWindow = new WindowWidget(this, Scaled(frame.left), Scaled(frame.top),
                               ScaledSpan(frame.left, frame.right + 1),
                               ScaledSpan(frame.top, frame.bottom + 1));
    Fl_Group::current(current);
    fWindow->copy_label(fTitle.c_str());
    fWindow->color(fl_rgb_color(216, 216, 216));
    // Bordered and borderless looks drop the window-manager decorations. With B_AVOID_FOCUS the
    // window is also made an override window.
    if (fLook == B_BORDERED_WINDOW_LOOK || fLook == B_NO_BORDER_WINDOW_LOOK) {
        fWindow->clear_border();
        if (fFlags & B_AVOID_FOCUS)
            fWindow->set_override();
    }
    if (!(fFlags & B_NOT_RESIZABLE) && fLook != B_BORDERED_WINDOW_LOOK &&
        fLook != B_NO_BORDER_WINDOW_LOOK) {
        // The window manager may resize it; the views follow by their resizing modes.
        fWindow->size_range(std::max(1, fWindow->w() / 2), std::max(1, fWindow->h() / 2));
    }
    if (!sWindowClass.empty())
        fWindow->xclass(sWindowClass.c_str());
    // Modal feels make a toolkit modal window. Any other feel that is not normal, such as
    // floating, makes a non-modal one, which the toolkit keeps above other windows.
    if (fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_ALL_WINDOW_FEEL ||
        fFeel == B_MODAL_SUBSET_WINDOW_FEEL)
        fWindow->set_modal();
    else if (fFeel != B_NORMAL_WINDOW_FEEL)
        fWindow->set_non_modal();
    sWindows.push_back(this);
    MainThread::Register(this);
}

BWindow::~BWindow()
{
    // Pending deletion, main-thread registration and the pulse timer are all cancelled before
    // teardown.
    MainThread::CancelDelete(this);
    MainThread::Unregister(this);
    Fl::remove_timeout(PulseTimeout, this);
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), this), sWindows.end());
    // Dropping the flag makes any OnMainThread work already posted for this window skip itself.
    fAlive.reset();
    while (!fViews.empty()) {
        BView* view = fViews.back();
        fViews.pop_back();
        view->fWindow = nullptr; // the view frees its own widget
        delete view;
    }
    // The toolkit window is hidden, then freed after all the views and their widgets are gone.
    fWindow->hide();
    delete fWindow;
}

void BWindow::OnMainThread(std::function<void()> function)
{
    // On the main thread the work runs at once; from any other thread it is queued.
    if (MainThread::IsMainThread()) {
        function();
        return;
    }
    std::weak_ptr<bool> alive = fAlive;
    MainThread::Post([alive, function] {
        if (alive.lock() != nullptr)
            function();
    });
}

thread_id BWindow::Run()
{
    // No thread is started: the window runs on the main thread, and 0 is returned as its thread
    // id.
    fRunning = true;
    MainThread::Register(this);
    return 0;
}

void BWindow::Show()
{
    OnMainThread([this] {
        // A window that is quitting is not shown again.
        if (fQuitting)
            return;
        if (!fRunning)
            Run();
        fWindow->show();
        DisplayDriver::Default().SetWindowFunctions(fWindow, fFlags);
    });
}

void BWindow::Hide()
{
    OnMainThread([this] { fWindow->hide(); });
}

bool BWindow::IsHidden() const
{
    // shown() is false until the native window exists, and visible() becomes false after hide().
    return !fWindow->shown() || !fWindow->visible();
}

void BWindow::Activate(bool active)
{
    OnMainThread([this, active] {
        // Calling show() on a window that is already shown raises it. Deactivating does nothing.
        if (active && fWindow->shown())
            fWindow->show(); // raises it
    });
}

bool BWindow::IsActive() const
{
    // Windows that avoid the focus (tool tips) never become active, so showing one leaves
    // the window in front of it active.
    if (!fWindow->shown() || (fFlags & B_AVOID_FOCUS) != 0)
        return false;
    // Walks the toolkit's window order and skips windows that avoid the focus. The result is true
    // only when this window comes before every window that does not avoid the focus.
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (window == fWindow)
            return true;
        BWindow* owner = FromFlWindow(window);
        if (owner == nullptr || (owner->fFlags & B_AVOID_FOCUS) == 0)
            return false;
    }
    return false;
}

void BWindow::Quit()
{
    OnMainThread([this] {
        // Only the first Quit does anything; later calls return here.
        if (fQuitting)
            return;
        fQuitting = true;
        Fl::remove_timeout(PulseTimeout, this);
        fWindow->hide();
        MainThread::Unregister(this);
        // Deletion is left to MainThread::DeleteLater instead of happening inside this call.
        MainThread::DeleteLater(this);
    });
}

void BWindow::AddChild(BView* view)
{
    // A null view, or one already in a view or a window, is ignored.
    if (view == nullptr || view->Parent() != nullptr || view->Window() != nullptr)
        return;
    // The window is its own ViewHost, so it becomes both the view's window and its host.
    fViews.push_back(view);
    view->SetWindow(this, this);
}

bool BWindow::RemoveChild(BView* view)
{
    auto it = std::find(fViews.begin(), fViews.end(), view);
    if (it == fViews.end())
        return false;
    fViews.erase(it);
    view->SetWindow(nullptr, nullptr);
    return true;
}

BView* BWindow::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fViews[index];
}

BView* BWindow::FindView(const char* name) const
{
    for (BView* view : fViews) {
        if (BView* found = view->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BWindow::Frame() const
{
    float left = Unscaled(fWindow->x()), top = Unscaled(fWindow->y());
    // The pixel rectangle is unscaled, with right and bottom inclusive. A window 400 pixels wide
    // at x 100, at a scale of 1, gives left 100 and right 499.
    return BRect(left, top, left + Unscaled(fWindow->w()) - 1, top + Unscaled(fWindow->h()) - 1);
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, Unscaled(fWindow->w()) - 1, Unscaled(fWindow->h()) - 1);
}

void BWindow::MoveTo(float x, float y)
{
    OnMainThread([this, x, y] { fWindow->position(Scaled(x), Scaled(y)); });
}

void BWindow::MoveBy(float dx, float dy)
{
    OnMainThread([this, dx, dy] {
        BRect frame = Frame();
        fWindow->position(Scaled(frame.left + dx), Scaled(frame.top + dy));
    });
}

void BWindow::ResizeTo(float width, float height)
{
    OnMainThread([this, width, height] {
        // One is added because frames are inclusive: ResizeTo(399, 299) asks for 400 by 300 units.
        fWindow->size(ScaledSpan(0, width + 1), ScaledSpan(0, height + 1));
    });
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    OnMainThread([this, minWidth, maxWidth, minHeight, maxHeight] {
        // A limit of 32768 units or more is passed as 0, which the toolkit takes as no maximum.
        // Minimums are floored at 1 pixel.
        auto span = [](float units) { return units >= 32768 ? 0 : ScaledSpan(0, units + 1); };
        fWindow->size_range(std::max(1, span(minWidth)), std::max(1, span(minHeight)),
                            span(maxWidth), span(maxHeight));
    });
}

void BWindow::CenterOnScreen()
{
    OnMainThread([this] {
        int x = 0, y = 0, w = 0, h = 0;
        // The window is centred on the toolkit's screen 0, whatever screen it is on now.
        Fl::screen_xywh(x, y, w, h, 0);
        fWindow->position(x + (w - fWindow->w()) / 2, y + (h - fWindow->h()) / 2);
    });
}

void BWindow::SetIcon(const BBitmap* bitmap)
{
    std::unique_ptr<Fl_RGB_Image> image;
    if (bitmap != nullptr)
        image = ImageFromBitmap(*bitmap);
    // The toolkit copies the image (and tells the window manager when already shown).
    fWindow->icon(image.get());
}

void BWindow::SetTitle(const char* title)
{
    fTitle = title != nullptr ? title : "";
    // The looper's name follows the title.
    SetName(fTitle.c_str());
    // The closure gets its own copy of the text, so a later SetTitle cannot change the label it
    // sets.
    std::string copy = fTitle;
    OnMainThread([this, copy] { fWindow->copy_label(copy.c_str()); });
}

window_type BWindow::Type() const
{
    switch (fLook) {
    case B_TITLED_WINDOW_LOOK:
        // A titled look with a feel that is not normal has no matching type, so it is reported as
        // untyped.
        return fFeel == B_NORMAL_WINDOW_FEEL ? B_TITLED_WINDOW : B_UNTYPED_WINDOW;
    case B_DOCUMENT_WINDOW_LOOK:
        return B_DOCUMENT_WINDOW;
    case B_MODAL_WINDOW_LOOK:
        return B_MODAL_WINDOW;
    case B_BORDERED_WINDOW_LOOK:
        return B_BORDERED_WINDOW;
    case B_FLOATING_WINDOW_LOOK:
        return B_FLOATING_WINDOW;
    default:
        return B_UNTYPED_WINDOW;
    }
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers)
{
    // Shortcuts are only recorded in a set, so adding the same pair twice keeps one entry.
    fShortcuts.insert({key, modifiers});
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
    fShortcuts.erase({key, modifiers});
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
    return fShortcuts.count({key, modifiers}) != 0;
}

BView* BWindow::CurrentFocus() const
{
    // When the toolkit focus is in another window, no view here has its widget, and the result is
    // null.
    Fl_Widget* focus = Fl::focus();
    if (focus == nullptr)
        return nullptr;
    for (BView* view : fViews) {
        if (BView* found = ViewWithWidget(view, focus))
            return found;
    }
    return nullptr;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
    OnMainThread([this, rate] {
        // A negative or zero rate stops the pulse.
        fPulseRate = rate > 0 ? rate : 0;
        // The old timer is removed before a new one is added, so at most one pulse timer runs per
        // window.
        Fl::remove_timeout(PulseTimeout, this);
        if (fPulseRate > 0 && !fQuitting)
            Fl::add_timeout(double(fPulseRate) / 1e6, PulseTimeout, this);
    });
}

void BWindow::PulseTimeout(void* data)
{
    BWindow* window = static_cast<BWindow*>(data);
    window->PostMessage(B_PULSE);
    // repeat_timeout measures from the time the timer was due, so the pulse keeps its rate. The
    // B_PULSE it posts reaches the views through DispatchMessage.
    Fl::repeat_timeout(double(window->fPulseRate) / 1e6, PulseTimeout, data);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Only messages aimed at the window itself, or at no handler, are handled here. All others go
    // to BLooper.
    if (handler == nullptr || handler == this) {
        switch (message->what) {
        case B_QUIT_REQUESTED:
            // Quit runs only when QuitRequested agrees.
            if (QuitRequested())
                Quit();
            return;
        case B_PULSE:
            for (BView* view : fViews)
                PulseViews(view);
            return;
        case B_WINDOW_ACTIVATED:
            WindowActivated(message->GetBool("active"));
            return;
        case B_SCREEN_CHANGED: {
            BRect frame;
            message->FindRect("frame", &frame);
            // The integer "mode" field is passed on as a color_space.
            ScreenChanged(frame, color_space(message->GetInt32("mode")));
            return;
        }
        default:
            break;
        }
    }
    BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::WindowActivated(bool) {}

void BWindow::ScreenChanged(BRect, color_space) {}

void BWindow::FrameMoved(BPoint) {}

BWindow* BWindow::FromFlWindow(const void* window)
{
    // A linear search over the live windows; toolkit windows that no BWindow made give null.
    for (BWindow* candidate : sWindows) {
        if (candidate->fWindow == window)
            return candidate;
    }
    return nullptr;
}

std::vector<BWindow*> BWindow::Windows()
{
    // Returns a copy, so callers can keep iterating while windows close.
    return sWindows;
}

void BWindow::SetWindowClass(const char* name)
{
    sWindowClass = name != nullptr ? name : "";
    // The default class applies to windows made later.
    Fl_Window::default_xclass(sWindowClass.c_str());
    // Windows not shown yet take it when they are.
    for (BWindow* window : sWindows) {
        // Windows that already exist but are not shown yet get the class too; windows already
        // shown keep theirs.
        if (!window->fWindow->shown())
            window->fWindow->xclass(sWindowClass.c_str());
    }
}

void BWindow::FollowResize(float dw, float dh)
{
    // The walk runs over a copy, so changes that hooks make to fViews during it do not disturb the
    // loop.
    for (BView* view : std::vector<BView*>(fViews))
        FollowParent(view, dw, dh);
}

void BWindow::KeepClearOfDefaultButtons(Fl_Window* dialog)
{
    // The margin is 8 layout units turned into pixels. The screen used below is the one that holds
    // the dialog.
    const int margin = Scaled(8);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, dialog->x(), dialog->y(), dialog->w(), dialog->h());
    for (BWindow* window : sWindows) {
        if (window->fWindow == dialog || window->fQuitting || !window->fWindow->shown() ||
            window->fDefaultButton == nullptr || window->fDefaultButton->IsHidden())
            continue;
        Fl_Widget* button = window->fDefaultButton->Widget();
        // The button's rectangle in screen pixels, grown by the margin on every side. A button at
        // (300,200), 80 by 24, in a window at (100,100) with a margin of 8 gives (392,292), 96 by
        // 40.
        int bx = window->fWindow->x() + button->x() - margin;
        int by = window->fWindow->y() + button->y() - margin;
        int bw = button->w() + 2 * margin, bh = button->h() + 2 * margin;
        int x = dialog->x(), y = dialog->y(), w = dialog->w(), h = dialog->h();
        // Windows whose button area the dialog does not overlap are skipped.
        if (x >= bx + bw || bx >= x + w || y >= by + bh || by >= y + h)
            continue;
        // The dialog tries above the button first, then below, then to the left. Failing all
        // three, it goes to the right, clamped to the screen's right edge.
        if (by - h >= sy)
            y = by - h;
        else if (by + bh + h <= sy + sh)
            y = by + bh;
        else if (bx - w >= sx)
            x = bx - w;
        else
            x = std::min(bx + bw, sx + sw - w);
        // The dialog is moved once for each window it overlaps, so a later window in the list can
        // move it again.
        dialog->position(x, y);
    }
}

void BWindow::KeepClearOfDefaultButtons(BWindow* dialog)
{
    KeepClearOfDefaultButtons(dialog->fWindow);
}

void BWindow::ForgetView(BView* view)
{
    // Pointer tracking and the default button are cleared along with the view's top-view entry, so
    // no stale pointer to the view is kept.
    if (fLastMouseMoved == view)
        fLastMouseMoved = nullptr;
    if (fDefaultButton == view)
        fDefaultButton = nullptr;
    fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
}

void BWindow::ViewUnderPointer(int x, int y)
{
    BView* found = nullptr;
    // Top views are tried from last to first, like the children in ViewAt. The result is null when
    // the pointer is over no view.
    for (int32 i = CountChildren() - 1; i >= 0 && found == nullptr; i--)
        found = ViewAt(fViews[i], x, y);
    fLastMouseMoved = found;
}
