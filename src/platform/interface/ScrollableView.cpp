/*
 * Gives scrollable views a toolkit group widget that paints them through Draw. The widget passes
 * mouse, wheel, focus and navigation-key events on to the view. The view keeps a vertical offset
 * clamped to its contents. Height changes go through ContentsChanged, which sets the bar's range
 * and proportion and then clamps the offset again. The bar's callback, the wheel and the keys all
 * end in ScrollTo, which writes the offset back to the bar.
 */
#include "ScrollableView.h"

#include "ScrollBar.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace
{

// The key byte of a toolkit key that moves through the view (arrows up and down, Home,
// End, Page Up, Page Down, space); 0 for any other key.
char NavigationByte(int key)
{
    switch (key) {
    case FL_Up:
        return B_UP_ARROW;
    case FL_Down:
        return B_DOWN_ARROW;
    case FL_Home:
        return B_HOME;
    case FL_End:
        return B_END;
    case FL_Page_Up:
        return B_PAGE_UP;
    case FL_Page_Down:
        return B_PAGE_DOWN;
    case ' ':
        return B_SPACE;
    default:
        return 0;
    }
}

// Draws the view like a plain view and adds wheel scrolling.
class ScrollableWidget : public Fl_Group
{
public:
    // end() closes the group that the constructor opened, so later widgets are not added to it
    // implicitly; resizable(nullptr) keeps children from stretching, and no box is drawn because
    // draw() paints the background itself.
    explicit ScrollableWidget(ScrollableView* view) : Fl_Group(0, 0, 1, 1), fView(view)
    {
        end();
        resizable(nullptr);
        box(FL_NO_BOX);
    }

    void draw() override
    {
        // A change of a child alone redraws only that child (see the plain view).
        if (damage() & ~FL_DAMAGE_CHILD) {
            // The background is filled before Draw so the view only paints its contents; the clip
            // keeps Draw inside the widget.
            rgb_color color = fView->ViewColor();
            fl_rectf(x(), y(), w(), h(), fl_rgb_color(color.red, color.green, color.blue));
            fl_push_clip(x(), y(), w(), h());
            fView->Draw(fView->Bounds());
            fl_pop_clip();
        }
        // Children are drawn after the view so the controls inside appear on top of it.
        draw_children();
        // The keyboard focus: the desktop's dotted box just inside the view.
        if (Fl::focus() == this && (fView->Flags() & B_NAVIGABLE)) {
            fl_color(FL_BLACK);
            fl_line_style(FL_DOT);
            fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
            fl_line_style(0);
        }
    }

    int handle(int event) override
    {
        switch (event) {
        case FL_PUSH:
            // Controls placed inside the view (a check box in a dialog's text) come first.
            if (Fl_Group::handle(event))
                return 1;
            // A click takes the keyboard focus only for a navigable view.
            if (fView->Flags() & B_NAVIGABLE)
                take_focus();
            fView->MouseDown(Local());
            return 1;
        case FL_RELEASE:
            fView->MouseUp(Local());
            return 1;
        // A drag is always reported as inside the view, wherever the pointer is.
        case FL_DRAG:
            fView->MouseMoved(Local(), B_INSIDE_VIEW, nullptr);
            return 1;
        case FL_MOVE:
        case FL_ENTER:
            // The group sees move, enter and leave first so controls inside can react to hover;
            // the view is told as well, and the event is always claimed.
            Fl_Group::handle(event);
            fView->MouseMoved(Local(), event == FL_ENTER ? B_ENTERED_VIEW : B_INSIDE_VIEW, nullptr);
            return 1;
        case FL_LEAVE:
            Fl_Group::handle(event);
            fView->MouseMoved(Local(), B_EXITED_VIEW, nullptr);
            return 1;
        case FL_MOUSEWHEEL:
            // Each wheel step scrolls 18 units, the same as the bar's arrow step; for example, 3
            // steps down scroll 54.
            fView->ScrollBy(Fl::event_dy() * 18.0f);
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            // Accepting focus only for a navigable view lets focus go on to child controls
            // otherwise; redraw shows or removes the dotted box.
            if (fView->Flags() & B_NAVIGABLE) {
                redraw();
                return 1;
            }
            // Focus passes on to the controls inside.
            return Fl_Group::handle(event);
        case FL_KEYBOARD:
            // Returning 0 for keys that are not navigation keys leaves them unclaimed by this
            // widget. The key byte is passed with a terminating zero.
            if (Fl::focus() == this) {
                char bytes[2] = {NavigationByte(Fl::event_key()), 0};
                if (bytes[0] == 0)
                    return 0;
                fView->KeyDown(bytes, 1);
                return 1;
            }
            return Fl_Group::handle(event);
        default:
            return Fl_Group::handle(event);
        }
    }

private:
    BPoint Local() const
    {
        // Event positions are window pixels; Unscaled turns them into layout units before they are
        // converted to view coordinates.
        return fView->ConvertFromWindow(BPoint(Unscaled(Fl::event_x()), Unscaled(Fl::event_y())));
    }

    ScrollableView* fView;
};

} // namespace

ScrollableView::ScrollableView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags, new ScrollableWidget(this))
{
}

void ScrollableView::ScrollTo(BPoint where)
{
    // Bounds().Height() + 1 is the view's height, so the top can go no further than the contents'
    // height minus that height. For example, contents 500 tall in a view 200 tall give a limit of
    // 300; contents shorter than the view give 0.
    float limit = std::max(0.0f, DataHeight() - (Bounds().Height() + 1));
    float y = std::clamp(where.y, 0.0f, limit);
    if (y != fScrollY) {
        fScrollY = y;
        Invalidate();
    }
    // The bar is updated even when the offset did not change, so it always matches the clamped
    // offset.
    if (fScrollBar != nullptr)
        fScrollBar->SetValue(fScrollY);
}

void ScrollableView::ScrollToShow(float top, float bottom)
{
    float visible = Bounds().Height() + 1;
    // A row above the view scrolls to the top, and a row below scrolls so its bottom meets the
    // view's bottom. For example, offset 100, view height 200 and a row from 320 to 340 scroll to
    // 140; a row already in view does not move.
    if (top < fScrollY)
        ScrollTo(BPoint(0, top));
    else if (bottom > fScrollY + visible)
        ScrollTo(BPoint(0, bottom - visible));
}

void ScrollableView::SetScrollBar(BScrollBar* bar)
{
    fScrollBar = bar;
    // Setting the range and proportion at once makes the bar correct before the first scroll.
    ContentsChanged();
}

void ScrollableView::ContentsChanged()
{
    if (fScrollBar != nullptr) {
        float visible = Bounds().Height() + 1;
        // For example, contents 800 tall in a view 200 tall give range 0..600 and proportion 0.25.
        // Contents that fit give an empty range, which greys out the bar.
        fScrollBar->SetRange(0, std::max(0.0f, DataHeight() - visible));
        fScrollBar->SetProportion(DataHeight() > 0 ? std::min(1.0f, visible / DataHeight()) : 1);
    }
    // The offset is clamped again because the contents or the view height may have changed.
    ScrollTo(BPoint(0, fScrollY));
    Invalidate();
}

void ScrollableView::FrameResized(float, float)
{
    // A new size changes both the scroll limit and the visible proportion.
    ContentsChanged();
}
