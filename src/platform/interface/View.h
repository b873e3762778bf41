// BView: a named rectangle of a window, backed by one FLTK widget. Frames are in layout
// units in the parent view's coordinates, both edges inclusive as on BeOS; the view places
// its widget in window pixels through the GUI scale. A view owns its widget and its child
// views; a window owns its top views. A plain view (no widget given) fills itself with its
// view colour, calls Draw and receives mouse hooks; subclasses that wrap a toolkit widget
// pass it to the constructor and get its events from the toolkit. Main thread only (or
// with the window locked before the window is shown).
#pragma once

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"

#include <vector>

class BBitmap;
class BWindow;
class ViewHost;
class Fl_Group;
class Fl_Widget;

class BView : public BHandler
{
public:
    // Takes the widget (null: a plain view). The widget's geometry is set by the view.
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
          Fl_Widget* widget = nullptr);
    ~BView() override;

    // Children: AddChild takes ownership, RemoveChild gives it back to the caller.
    void AddChild(BView* child);
    bool RemoveChild(BView* child);
    int32 CountChildren() const { return int32(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* Parent() const { return fParent; }
    BWindow* Window() const { return fWindow; }
    // This view or the first descendant (depth first) with the name; null when none.
    BView* FindView(const char* name) const;

    BRect Frame() const { return fFrame; }
    BRect Bounds() const;
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy) { MoveTo(fFrame.left + dx, fFrame.top + dy); }
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh) { ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh); }
    uint32 ResizingMode() const { return fResizingMode; }
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags) { fFlags = flags; }

    void Show();
    void Hide();
    // Hidden itself or inside a hidden parent.
    bool IsHidden() const;

    // Conversions between this view's coordinates and its window's or the screen's.
    BPoint ConvertToWindow(BPoint point) const;
    BPoint ConvertFromWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertToScreen(BPoint point) const;
    BPoint ConvertFromScreen(BPoint point) const;

    void SetViewColor(rgb_color color);
    rgb_color ViewColor() const { return fViewColor; }
    void SetHighColor(rgb_color color) { fHighColor = color; }
    rgb_color HighColor() const { return fHighColor; }
    void SetLowColor(rgb_color color) { fLowColor = color; }
    rgb_color LowColor() const { return fLowColor; }
    // Sets the view's font (properties: B_FONT_ALL, B_FONT_SIZE...); a widget with a label
    // takes it for its label.
    virtual void SetFont(const BFont* font, uint32 properties = B_FONT_ALL);
    void SetFontSize(float size);
    const BFont& Font() const { return fFont; }
    float StringWidth(const char* text) const { return fFont.StringWidth(text); }

    // Drawing, only inside Draw; coordinates in this view's own.
    void FillRect(BRect rect);
    void StrokeRect(BRect rect);
    void StrokeLine(BPoint from, BPoint to);
    void FillTriangle(BPoint first, BPoint second, BPoint third);
    void StrokeTriangle(BPoint first, BPoint second, BPoint third);
    void DrawString(const char* text, BPoint baseline);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void Invalidate();

    // Main thread, inside a mouse hook: where the pointer is (this view's coordinates) and
    // which buttons are down (B_PRIMARY_MOUSE_BUTTON...).
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true) const;

    void MakeFocus(bool focus = true);
    bool IsFocus() const;

    // Hooks.
    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void Pulse();
    virtual void FrameResized(float width, float height);
    // Scrolls the view's contents so that where is its top left; a view without scrollable
    // contents ignores it. Scroll bars move their target through this.
    virtual void ScrollTo(BPoint where);

    Fl_Widget* Widget() const { return fWidget; }
    // The toolkit group that children's widgets go into (this view's when it is a group,
    // else the nearest ancestor's, else the window's).
    Fl_Group* ChildGroup() const;
    // Places the widget and every child's widget from the frames (after moves).
    void Relayout();

private:
    friend class BWindow;
    // Attaches the view and its children to window (hosted by host), or detaches them
    // when both are null.
    void SetWindow(BWindow* window, ViewHost* host);
    BPoint WindowOrigin() const;

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    Fl_Widget* fWidget;
    BView* fParent = nullptr;
    BWindow* fWindow = nullptr;
    ViewHost* fHost = nullptr;
    std::vector<BView*> fChildren;
    bool fHidden = false;
    rgb_color fViewColor = {216, 216, 216, 255};
    rgb_color fHighColor = {0, 0, 0, 255};
    rgb_color fLowColor = {216, 216, 216, 255};
    BFont fFont = *be_plain_font;
};

// The colours of the interface, as BeOS named them.
enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = 4,
    B_DESKTOP_COLOR = 5,
    B_MENU_SELECTION_BACKGROUND_COLOR = 6,
    B_MENU_ITEM_TEXT_COLOR = 7,
    B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
    // A selected list row and its text: the desktop's selection colours.
    B_LIST_SELECTED_BACKGROUND_COLOR = 9,
    B_LIST_SELECTED_ITEM_TEXT_COLOR = 10,
};
rgb_color ui_color(color_which which);

// A view colour that leaves the view undrawn (its parent shows through).
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0};
