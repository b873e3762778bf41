/*
 * Provides the base for the program's windows: placement on a 3 x 3 grid, a
 * show-and-bring-to-front helper, and a Shift-F1 help hook. PositionFor is a pure calculation that
 * SetPosition feeds with the window's bounds, its type, the screen frame and an optional
 * neighbour's frame; ScreenChanged reuses it to recentre the window. DispatchMessage watches
 * key-downs, builds a request with HelpRequest (which asks the virtual InsertHelpRequest for
 * extras) and posts it to the application before normal dispatch. ProgramTitle derives a title
 * from the executable's file name.
 */
#include "LibWindow.h"

#include "AppDefs.h"
#include "Application.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "Screen.h"
#include "View.h"

LibWindow::LibWindow(BRect frame, const char* title, window_look look, window_feel feel,
                     uint32 flags, uint32 workspaces)
    : BWindow(frame, title, look, feel, flags, workspaces)
{
}

BPoint LibWindow::PositionFor(ScreenPosition position, BRect bounds, window_type type, BRect s,
                              const BRect* relative)
{
    float w = bounds.Width(), h = bounds.Height();
    // t leaves 30 pixels for a title tab, only on titled and document windows.
    float t = (type == B_TITLED_WINDOW || type == B_DOCUMENT_WINDOW) ? 30 : 0;
    // The enum value is read as row * 3 + column: kMiddleRight (5) gives column 2, row 1.
    int column = int(position) % 3, row = int(position) / 3;
    float x = 0, y = 0;
    if (relative == nullptr) {
        // When placed alone, a window keeps 10 pixels from the left, right and bottom edges, sits
        // at t in the top row and is centred in the middle cells. Example: a 200-wide window at
        // kTopRight on a screen whose right edge is 1023 gets x 813.
        x = column == 0 ? 10 : column == 1 ? s.right / 2 - w / 2 : s.right - w - 10;
        y = row == 0 ? t : row == 1 ? s.bottom / 2 - h / 2 : s.bottom - h - 10;
        return BPoint(x, y);
    }
    const BRect& r = *relative;
    float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Beside another window, the outer columns and rows put this window outside that frame with a
    // 20-pixel side gap, and the middle cells centre it on that frame.
    x = column == 0 ? r.left - w - 20 : column == 1 ? cx - w / 2 : r.right + 20;
    y = row == 0 ? r.top - h - t : row == 1 ? cy - h / 2 : r.bottom + t + 10;
    // The result is then pulled back onto the screen. Example: a 200-wide window placed left of a
    // frame at x 100 gets x -120, which becomes 5.
    if (y < 0)
        y = 25;
    else if (y >= s.bottom - h)
        y = s.bottom - h - 5;
    if (x < 0)
        x = 5;
    else if (x >= s.right - w)
        x = s.right - w - 5;
    return BPoint(x, y);
}

void LibWindow::SetPosition(ScreenPosition position, BWindow* relative)
{
    BScreen screen;
    BRect frame;
    BRect* relativeFrame = nullptr;
    if (relative != nullptr) {
        frame = relative->Frame();
        relativeFrame = &frame;
    }
    MoveTo(PositionFor(position, Bounds(), Type(), screen.Frame(), relativeFrame));
}

void LibWindow::Pop()
{
    // The window is locked because the caller need not be running on the window's own thread.
    Lock();
    if (IsHidden())
        Show();
    if (!IsActive())
        Activate(true);
    Unlock();
}

void LibWindow::ScreenChanged(BRect, color_space)
{
    // Any screen change recentres the window, whatever position it was given before.
    SetPosition(kCenter, nullptr);
}

bool LibWindow::InsertHelpRequest(BView*, BMessage&)
{
    return false;
}

BMessage LibWindow::HelpRequest(BView* view)
{
    BMessage request(kHelpRequestMessage);
    request.AddString("window", Name());
    // Names run from the view under the mouse out to its top-level view, each added as another
    // "view" entry.
    for (BView* each = view; each != nullptr; each = each->Parent())
        request.AddString("view", each->Name());
    BMessage inserts;
    // The "inserts" field is added only when a subclass answers true.
    if (InsertHelpRequest(view, inserts))
        request.AddMessage("inserts", &inserts);
    return request;
}

void LibWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message->what == B_KEY_DOWN && be_app != nullptr) {
        int32 modifiers = message->GetInt32("modifiers");
        int32 key = message->GetInt32("key");
        BView* view = LastMouseMovedView();
        // Only Shift-F1 with a view under the mouse posts a request; the key still goes on to
        // normal dispatch below.
        if ((modifiers & B_SHIFT_KEY) != 0 && key == B_F1_KEY && view != nullptr)
            be_app->PostMessage(HelpRequest(view));
    }
    BWindow::DispatchMessage(message, handler);
}

std::string LibWindow::ProgramTitle(const char* path)
{
    std::string file = path != nullptr ? path : "";
    // An empty or null path falls back to the running executable; any failed lookup yields the
    // fixed name.
    if (file.empty() && GetExecutablePath(&file) != B_OK)
        return "Velquor";
    BPath entry(file.c_str());
    if (entry.InitCheck() != B_OK || entry.Leaf() == nullptr || *entry.Leaf() == '\0')
        return "Velquor";
    return entry.Leaf();
}
