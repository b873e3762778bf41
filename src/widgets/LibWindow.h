// LibWindow: the base of the program's windows. It places itself on the screen by a
// 3 x 3 grid of positions, alone or beside another window, and turns Shift-F1 over a
// view into a 'help' request to the application naming the view and its ancestors.
// Main thread (SetPosition and Pop from any thread).
#pragma once

#include "Window.h"

#include <string>

constexpr uint32 kHelpRequestMessage = FourCC("help");

class BView;

class LibWindow : public BWindow
{
public:
    enum ScreenPosition {
        kTopLeft = 0,
        kTopCenter = 1,
        kTopRight = 2,
        kMiddleLeft = 3,
        kCenter = 4,
        kMiddleRight = 5,
        kBottomLeft = 6,
        kBottomCenter = 7,
        kBottomRight = 8,
    };

    LibWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
              uint32 workspaces = B_CURRENT_WORKSPACE);

    // Moves the window to the grid cell of the screen, or around relative (may be null).
    void SetPosition(ScreenPosition position, BWindow* relative);
    // The top-left corner SetPosition chooses for a window of that bounds and type on a
    // screen of that frame.
    static BPoint PositionFor(ScreenPosition position, BRect bounds, window_type type, BRect screen,
                              const BRect* relative);
    // Shows the window when hidden and brings it to the front.
    void Pop();

    void ScreenChanged(BRect frame, color_space space) override;
    // Adds data to help requests; the base adds nothing and answers false.
    virtual bool InsertHelpRequest(BView* view, BMessage& inserts);
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    // The 'help' request for the view (as Shift-F1 over it posts).
    BMessage HelpRequest(BView* view);

    // The title the program's windows carry: the leaf name of the program's file at path
    // (null: the running program), or "Velquor" when it cannot be found.
    static std::string ProgramTitle(const char* path = nullptr);
};
