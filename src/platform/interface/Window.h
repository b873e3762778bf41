// BWindow: a looper that owns one toolkit window and a tree of named views. Its messages
// are handled on the GUI's main thread, in order (MainThread). The close box posts
// B_QUIT_REQUESTED to the window; QuitRequested decides, and Quit hides the window and
// frees it once the current message is handled. Windows are made with new and freed by
// Quit or by the application when its run ends; never delete a window from inside its
// own message handling. Show, Hide, MoveTo, Activate and Quit may be called from any
// thread (from another thread they take effect on the main thread, in order); the view
// tree is built and changed on the main thread, or under Lock before the window shows.
#pragma once

#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Rect.h"
#include "ViewHost.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class BBitmap;
class BView;
class Fl_Double_Window;
class Fl_Window;

class BWindow : public BLooper, public ViewHost
{
public:
    // The frame is the content area in screen coordinates (layout units).
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Starts handling messages without showing the window (Show starts it too).
    thread_id Run();
    bool IsRunning() const { return fRunning; }
    // Whether Quit was called (the window is about to be freed).
    bool IsQuitting() const { return fQuitting; }
    void Show();
    void Hide();
    bool IsHidden() const;
    void Activate(bool active = true);
    // Whether the window is in front of the program's other shown windows, those that
    // avoid the focus (B_AVOID_FOCUS, as tool tips) aside; such a window is never active.
    bool IsActive() const;
    // Hides the window, stops its messages and frees it after the current message.
    virtual void Quit();

    void AddChild(BView* view); // takes ownership
    bool RemoveChild(BView* view);
    int32 CountChildren() const { return int32(fViews.size()); }
    BView* ChildAt(int32 index) const;
    // The first view with the name in the tree, depth first; null when none.
    BView* FindView(const char* name) const;

    BRect Frame() const override;
    BRect Bounds() const;
    void MoveTo(float x, float y);
    void MoveTo(BPoint point) { MoveTo(point.x, point.y); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void CenterOnScreen();
    // The sizes (layout units) the user may give the window by its frame; a maximum of
    // 32768 or more sets no bound.
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);

    const char* Title() const { return fTitle.c_str(); }
    void SetTitle(const char* title);
    // Main thread: the picture task bars and window switchers show for the window (null:
    // none); the window keeps its own copy.
    void SetIcon(const BBitmap* bitmap);
    window_look Look() const { return fLook; }
    window_feel Feel() const { return fFeel; }
    window_type Type() const;
    uint32 Flags() const { return fFlags; }

    // Keyboard shortcuts are bookkeeping only: the toolkit window has no built-in ones.
    void AddShortcut(uint32 key, uint32 modifiers);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers) const;

    void SetDefaultButton(BView* button) { fDefaultButton = button; }
    BView* DefaultButton() const { return fDefaultButton; }
    // The view the pointer last moved over, null when none.
    BView* LastMouseMovedView() const { return fLastMouseMoved; }
    BView* CurrentFocus() const;

    // Every rate microseconds the window handles a B_PULSE: views with B_PULSE_NEEDED get
    // Pulse. 0 stops it.
    void SetPulseRate(bigtime_t rate);
    bigtime_t PulseRate() const { return fPulseRate; }

    // Handles B_QUIT_REQUESTED, B_PULSE, B_WINDOW_ACTIVATED and B_SCREEN_CHANGED itself;
    // key messages (B_KEY_DOWN, with "modifiers", "key", "bytes") pass through to the
    // window's handler. Everything else goes to its handler.
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    virtual void WindowActivated(bool active);
    virtual void ScreenChanged(BRect frame, color_space space);
    virtual void FrameMoved(BPoint origin);

    Fl_Double_Window* FlWindow() const override { return fWindow; }
    // The window that owns the toolkit window, or null.
    static BWindow* FromFlWindow(const void* window);
    // Main thread: the windows that exist, in creation order.
    static std::vector<BWindow*> Windows();
    // Main thread: moves a dialog about to be shown so that it covers no other shown
    // window's default button (the button the user may need while the dialog waits):
    // above the button when there is room, else below it, else beside it.
    static void KeepClearOfDefaultButtons(Fl_Window* dialog);
    static void KeepClearOfDefaultButtons(BWindow* dialog);
    // Main thread: the class name (WM_CLASS) under which task bars name and group the
    // program's windows; it applies to every window not shown yet and to later ones.
    static void SetWindowClass(const char* name);

private:
    friend class BView;
    friend class WindowWidget;
    void Init(BRect frame, const char* title);
    void ForgetView(BView* view) override;
    void ViewUnderPointer(int x, int y);
    // The window's size changed by (dw, dh): views follow by their resizing modes.
    void FollowResize(float dw, float dh);
    // Runs the function now on the main thread, or posts it there from another thread.
    void OnMainThread(std::function<void()> function);
    static void PulseTimeout(void* data);

    std::string fTitle;
    window_look fLook;
    window_feel fFeel;
    uint32 fFlags;
    Fl_Double_Window* fWindow = nullptr;
    std::vector<BView*> fViews;
    std::set<std::pair<uint32, uint32>> fShortcuts;
    BView* fDefaultButton = nullptr;
    BView* fLastMouseMoved = nullptr;
    bigtime_t fPulseRate = 0;
    bool fRunning = false;
    bool fQuitting = false;
    std::shared_ptr<bool> fAlive;
};
