/*
 * Implements BView on FLTK widgets: each view keeps its frame, colours, font and children, and
 * mirrors them into its widget. SetWindow attaches a view tree to a window by adding each widget
 * to the group that ChildGroup gives, then calling Relayout, which turns the summed frame origins
 * into scaled window pixels and shows or hides the widget. A plain view gets a ViewWidget that
 * paints the view colour, calls Draw with the shared sDrawing flag set, and passes mouse, focus
 * and key events to the hooks in view coordinates. The drawing calls convert view coordinates to
 * window coordinates, scale them to pixels and draw with the high colour through fl_draw.
 */
#include "View.h"

#include "FltkBitmap.h"
#include "ViewHost.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Whether a view's Draw is running (main thread only): font changes made while drawing
// set the pen only and ask for no new drawing.
bool sDrawing = false;

Fl_Color FlColor(rgb_color color)
{
    return fl_rgb_color(color.red, color.green, color.blue);
}

// The widget of a plain view: draws the view colour, then the view, then its children,
// and turns toolkit events into the view's hooks.
class ViewWidget : public Fl_Group
{
public:
    // end() closes the group so the toolkit adds no later widgets into it, and resizable(nullptr)
    // stops the toolkit from stretching children, because Relayout places each child itself. The
    // 1x1 size lasts only until the first Relayout.
    explicit ViewWidget(BView* view) : Fl_Group(0, 0, 1, 1), fView(view)
    {
        end();
        resizable(nullptr);
        box(FL_NO_BOX);
    }

    void draw() override
    {
        // When only a child changed, only the child is drawn: painting this view again
        // would cover its other children, which are not drawn this time (a hidden
        // child's change would leave a hole of the view colour over them).
        if (damage() & ~FL_DAMAGE_CHILD) {
            rgb_color color = fView->ViewColor();
            // A colour with alpha zero, such as B_TRANSPARENT_COLOR, skips the fill so the parent
            // shows through.
            if (color.alpha != 0)
                fl_rectf(x(), y(), w(), h(), FlColor(color));
            fl_push_clip(x(), y(), w(), h());
            // A Draw nested inside another keeps the flag set, so only the outermost Draw clears
            // it when it ends.
            bool outer = !sDrawing;
            sDrawing = true;
            fView->Draw(fView->Bounds());
            sDrawing = !outer;
            fl_pop_clip();
        }
        draw_children();
    }

    int handle(int event) override
    {
        // The group sees each event first, so child widgets take clicks and keys. The view's own
        // hooks get presses and moves only when no child used them, but always get releases,
        // enters and leaves.
        int used = Fl_Group::handle(event);
        switch (event) {
        case FL_PUSH:
            if (used)
                return used;
            // Only navigable views take the focus on a click, which is what later lets keys reach
            // KeyDown.
            if (fView->Flags() & B_NAVIGABLE)
                take_focus();
            fView->MouseDown(Local());
            return 1;
        case FL_RELEASE:
            fView->MouseUp(Local());
            return 1;
        case FL_ENTER:
            fView->MouseMoved(Local(), B_ENTERED_VIEW, nullptr);
            return 1;
        case FL_MOVE:
        case FL_DRAG:
            if (!used)
                fView->MouseMoved(Local(), B_INSIDE_VIEW, nullptr);
            return 1;
        case FL_LEAVE:
            fView->MouseMoved(Local(), B_EXITED_VIEW, nullptr);
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            // For a view that is not navigable the group's own answer is returned, so the view
            // itself does not take the focus.
            if (!(fView->Flags() & B_NAVIGABLE))
                return used;
            // The view draws its focus mark, or takes it away.
            redraw();
            return 1;
        case FL_KEYBOARD:
            // Tab moves the focus on (the window walks its controls).
            if (!used && Fl::focus() == this && Fl::event_key() != FL_Tab) {
                fView->KeyDown(Fl::event_text(), Fl::event_length());
                return 1;
            }
            return used;
        default:
            return used;
        }
    }

private:
    BPoint Local() const
    {
        // The event position is in scaled window pixels. Unscaled turns it back into layout units
        // before the view's window origin is subtracted.
        return fView->ConvertFromWindow(BPoint(Unscaled(Fl::event_x()), Unscaled(Fl::event_y())));
    }

    BView* fView;
};

} // namespace

// Returns a fixed colour for each name. The list-selection pair reads the toolkit's selection
// colour, and its text colour is whatever fl_contrast picks against that fill, starting from
// black. Any other name falls back to the panel grey.
rgb_color ui_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_MENU_BACKGROUND_COLOR:
        return {216, 216, 216, 255};
    case B_WINDOW_TAB_COLOR:
        return {255, 203, 0, 255};
    case B_KEYBOARD_NAVIGATION_COLOR:
        return {0, 0, 229, 255};
    case B_DESKTOP_COLOR:
        return {51, 102, 152, 255};
    case B_MENU_SELECTION_BACKGROUND_COLOR:
        return {152, 152, 152, 255};
    case B_MENU_ITEM_TEXT_COLOR:
    case B_MENU_SELECTED_ITEM_TEXT_COLOR:
        return {0, 0, 0, 255};
    case B_LIST_SELECTED_BACKGROUND_COLOR:
    case B_LIST_SELECTED_ITEM_TEXT_COLOR: {
        Fl_Color fill = FL_SELECTION_COLOR;
        Fl_Color color =
            which == B_LIST_SELECTED_BACKGROUND_COLOR ? fill : fl_contrast(FL_BLACK, fill);
        uchar r = 0, g = 0, b = 0;
        Fl::get_color(color, r, g, b);
        return {r, g, b, 255};
    }
    }
    return {216, 216, 216, 255};
}

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags, Fl_Widget* widget)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags), fWidget(widget)
{
    // The toolkit adds new widgets to the current group. Clearing that group around the
    // construction keeps a plain view's widget without a parent until SetWindow adds it, and the
    // caller's group is then put back.
    if (fWidget == nullptr) {
        Fl_Group* current = Fl_Group::current();
        Fl_Group::current(nullptr);
        fWidget = new ViewWidget(this);
        Fl_Group::current(current);
    } else if (fWidget->parent() != nullptr) {
        fWidget->parent()->remove(fWidget);
    }
}

BView::~BView()
{
    // Children are deleted from last to first. Clearing each child's fParent first stops the
    // child's destructor from erasing itself from fChildren while this loop is walking it.
    while (!fChildren.empty()) {
        BView* child = fChildren.back();
        fChildren.pop_back();
        child->fParent = nullptr;
        delete child;
    }
    if (fParent != nullptr) {
        auto& siblings = fParent->fChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The host drops its pointer-tracking, default-button and top-view references to this view
    // before the widget is freed.
    if (fHost != nullptr)
        fHost->ForgetView(this);
    if (fWidget->parent() != nullptr)
        fWidget->parent()->remove(fWidget);
    delete fWidget;
}

void BView::AddChild(BView* child)
{
    // A null child, or one already in a view or a window, is ignored; it has to be removed from
    // there first.
    if (child == nullptr || child->fParent != nullptr || child->fWindow != nullptr)
        return;
    child->fParent = this;
    fChildren.push_back(child);
    // A child added to a view that is already attached attaches at once. Otherwise it attaches
    // later, together with its parent.
    if (fWindow != nullptr)
        child->SetWindow(fWindow, fHost);
}

bool BView::RemoveChild(BView* child)
{
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    if (it == fChildren.end())
        return false;
    fChildren.erase(it);
    // Detaching runs DetachedFromWindow over the subtree and takes the widgets out of their groups
    // while fParent still points here.
    if (child->fWindow != nullptr)
        child->SetWindow(nullptr, nullptr);
    child->fParent = nullptr;
    return true;
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[index];
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BView::Bounds() const
{
    // Frame edges are inclusive: a frame from 10 to 109 gives bounds 0 to 99 (Width 99), which
    // covers 100 units.
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::MoveTo(float x, float y)
{
    fFrame.OffsetTo(x, y);
    Relayout();
}

void BView::ResizeTo(float width, float height)
{
    // The width and height are right minus left and bottom minus top, as Width() returns them, so
    // ResizeTo(99, 49) covers 100 by 50 units.
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    Relayout();
    // FrameResized runs only for B_FRAME_EVENTS views, and only after the widgets have been placed
    // again.
    if (fFlags & B_FRAME_EVENTS)
        FrameResized(width, height);
}

void BView::Show()
{
    fHidden = false;
    Relayout();
}

void BView::Hide()
{
    fHidden = true;
    Relayout();
}

bool BView::IsHidden() const
{
    // A view counts as hidden if it or any ancestor is hidden. Hide on a parent therefore hides
    // the whole subtree without changing the children's own flags.
    for (const BView* view = this; view != nullptr; view = view->fParent) {
        if (view->fHidden)
            return true;
    }
    return false;
}

BPoint BView::WindowOrigin() const
{
    BPoint origin;
    // Adds up the top-left of this frame and of every ancestor's frame. A view at (5,5) inside a
    // parent at (10,20) has the origin (15,25).
    for (const BView* view = this; view != nullptr; view = view->fParent) {
        origin.x += view->fFrame.left;
        origin.y += view->fFrame.top;
    }
    return origin;
}

BPoint BView::ConvertToWindow(BPoint point) const
{
    BPoint origin = WindowOrigin();
    return BPoint(point.x + origin.x, point.y + origin.y);
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
    BPoint origin = WindowOrigin();
    return BPoint(point.x - origin.x, point.y - origin.y);
}

BRect BView::ConvertToWindow(BRect rect) const
{
    BPoint origin = WindowOrigin();
    rect.OffsetBy(origin.x, origin.y);
    return rect;
}

BPoint BView::ConvertToScreen(BPoint point) const
{
    point = ConvertToWindow(point);
    // Without a host the window's place on screen is unknown, so the point is left in window
    // coordinates.
    if (fHost != nullptr) {
        BRect frame = fHost->Frame();
        point.x += frame.left;
        point.y += frame.top;
    }
    return point;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    if (fHost != nullptr) {
        BRect frame = fHost->Frame();
        point.x -= frame.left;
        point.y -= frame.top;
    }
    return ConvertFromWindow(point);
}

void BView::SetViewColor(rgb_color color)
{
    fViewColor = color;
    Invalidate();
}

void BView::SetFont(const BFont* font, uint32 properties)
{
    if (font == nullptr)
        return;
    // Of the family and style, only the bold flag is taken.
    if (properties & B_FONT_FAMILY_AND_STYLE)
        fFont.SetBold(font->IsBold());
    if (properties & B_FONT_SIZE)
        fFont.SetSize(font->Size());
    if (properties & B_FONT_ROTATION)
        fFont.SetRotation(font->Rotation());
    // While a view is drawing, the font change only sets what DrawString uses. Changing the
    // widget's label or calling Invalidate there would ask for another redraw.
    if (sDrawing)
        return;
    fWidget->labelfont(fFont.FlFont());
    fWidget->labelsize(fFont.FlSize());
    Invalidate();
}

void BView::SetFontSize(float size)
{
    BFont font = fFont;
    font.SetSize(size);
    SetFont(&font, B_FONT_SIZE);
}

void BView::FillRect(BRect rect)
{
    BRect r = ConvertToWindow(rect);
    fl_color(FlColor(fHighColor));
    // ScaledSpan is given one past the inclusive right and bottom edges, so a rectangle from 0 to
    // 9 spans 10 units.
    fl_rectf(Scaled(r.left), Scaled(r.top), ScaledSpan(r.left, r.right + 1),
             ScaledSpan(r.top, r.bottom + 1));
}

void BView::StrokeRect(BRect rect)
{
    BRect r = ConvertToWindow(rect);
    fl_color(FlColor(fHighColor));
    fl_rect(Scaled(r.left), Scaled(r.top), ScaledSpan(r.left, r.right + 1),
            ScaledSpan(r.top, r.bottom + 1));
}

void BView::StrokeLine(BPoint from, BPoint to)
{
    BPoint a = ConvertToWindow(from), b = ConvertToWindow(to);
    fl_color(FlColor(fHighColor));
    fl_line(Scaled(a.x), Scaled(a.y), Scaled(b.x), Scaled(b.y));
}

void BView::FillTriangle(BPoint first, BPoint second, BPoint third)
{
    BPoint a = ConvertToWindow(first), b = ConvertToWindow(second), c = ConvertToWindow(third);
    fl_color(FlColor(fHighColor));
    fl_polygon(Scaled(a.x), Scaled(a.y), Scaled(b.x), Scaled(b.y), Scaled(c.x), Scaled(c.y));
}

void BView::StrokeTriangle(BPoint first, BPoint second, BPoint third)
{
    BPoint a = ConvertToWindow(first), b = ConvertToWindow(second), c = ConvertToWindow(third);
    fl_color(FlColor(fHighColor));
    fl_loop(Scaled(a.x), Scaled(a.y), Scaled(b.x), Scaled(b.y), Scaled(c.x), Scaled(c.y));
}

void BView::DrawString(const char* text, BPoint baseline)
{
    if (text == nullptr)
        return;
    BPoint at = ConvertToWindow(baseline);
    fl_font(fFont.FlFont(), fFont.FlSize());
    fl_color(FlColor(fHighColor));
    // A rotation that rounds to a nonzero number of degrees uses the toolkit's angled text call.
    // Smaller rotations draw level.
    if (int angle = int(std::lround(fFont.Rotation())); angle != 0)
        fl_draw(angle, text, Scaled(at.x), Scaled(at.y));
    else
        fl_draw(text, Scaled(at.x), Scaled(at.y));
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool) const
{
    if (location != nullptr)
        *location = ConvertFromWindow(BPoint(Unscaled(Fl::event_x()), Unscaled(Fl::event_y())));
    if (buttons == nullptr)
        return;
    // The toolkit's button 3 is the right button and button 2 the middle one, so they map to
    // secondary and tertiary. The values come from the last toolkit event, and the third parameter
    // is ignored.
    int state = Fl::event_buttons();
    *buttons = ((state & FL_BUTTON1) ? B_PRIMARY_MOUSE_BUTTON : 0) |
               ((state & FL_BUTTON3) ? B_SECONDARY_MOUSE_BUTTON : 0) |
               ((state & FL_BUTTON2) ? B_TERTIARY_MOUSE_BUTTON : 0);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (bitmap == nullptr)
        return;
    // The toolkit image is built on every call at the GUI scale and freed when the function
    // returns.
    std::unique_ptr<Fl_RGB_Image> image = ScaledImageFromBitmap(*bitmap);
    if (image == nullptr)
        return;
    BPoint at = ConvertToWindow(where);
    image->draw(Scaled(at.x), Scaled(at.y));
}

void BView::Invalidate()
{
    // A view that is detached or hidden skips the redraw. Relayout redraws it once it is attached
    // or shown.
    if (fWindow != nullptr && !IsHidden())
        fWidget->redraw();
}

void BView::MakeFocus(bool focus)
{
    // take_focus may refuse. Unfocusing clears the toolkit focus only when this widget holds it,
    // so the focus elsewhere is left alone.
    if (focus)
        fWidget->take_focus();
    else if (Fl::focus() == fWidget)
        Fl::focus(nullptr);
}

bool BView::IsFocus() const
{
    return Fl::focus() == fWidget;
}

void BView::Draw(BRect) {}
void BView::AttachedToWindow() {}
void BView::DetachedFromWindow() {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::Pulse() {}
void BView::FrameResized(float, float) {}

Fl_Group* BView::ChildGroup() const
{
    // A plain view's ViewWidget is a group, so its children nest inside it. A widget that is not a
    // group passes its children to the nearest ancestor group, or to the window. Widget positions
    // are in window pixels, so this nesting does not move them.
    if (Fl_Group* group = fWidget->as_group())
        return group;
    if (fParent != nullptr)
        return fParent->ChildGroup();
    return fHost != nullptr ? fHost->FlWindow() : nullptr;
}

void BView::Relayout()
{
    if (fWindow == nullptr)
        return;
    BPoint origin = WindowOrigin();
    // The position comes from the scaled summed origin. The size is the span from that origin to
    // one past the inclusive far edge.
    fWidget->resize(Scaled(origin.x), Scaled(origin.y),
                    ScaledSpan(origin.x, origin.x + fFrame.Width() + 1),
                    ScaledSpan(origin.y, origin.y + fFrame.Height() + 1));
    // Because IsHidden looks at ancestors, a hidden parent hides the widgets of its whole subtree.
    if (IsHidden())
        fWidget->hide();
    else
        fWidget->show();
    for (BView* child : fChildren)
        child->Relayout();
    fWidget->redraw();
}

void BView::SetWindow(BWindow* window, ViewHost* host)
{
    // Attaching to the current window, or detaching a view that is already detached, does nothing.
    if (window == fWindow)
        return;
    // Detaching runs in this order: the hook runs while the view still has its window, then the
    // children detach, then the widget leaves its group and the host forgets the view.
    if (window == nullptr) {
        DetachedFromWindow();
        for (BView* child : fChildren)
            child->SetWindow(nullptr, nullptr);
        if (fWidget->parent() != nullptr)
            fWidget->parent()->remove(fWidget);
        fHost->ForgetView(this);
        fWindow = nullptr;
        fHost = nullptr;
        return;
    }
    // The window and host are set before the widget is added, so ChildGroup can fall back to the
    // host. Children attach after this widget is in place, and AttachedToWindow runs last, when
    // the whole subtree is attached.
    fWindow = window;
    fHost = host;
    Fl_Group* group =
        fParent != nullptr ? fParent->ChildGroup() : static_cast<Fl_Group*>(host->FlWindow());
    group->add(fWidget);
    Relayout();
    for (BView* child : fChildren)
        child->SetWindow(window, host);
    AttachedToWindow();
}

// A plain view has no scrollable contents, so this does nothing.
void BView::ScrollTo(BPoint) {}
