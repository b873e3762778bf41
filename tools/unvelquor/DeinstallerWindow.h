// DeinstallerWindow: the deinstaller's window, listing the plan with "Remove" and
// "Cancel", a status line, and an alert when the removal is done. Main thread only; the
// window owns its widgets, the caller owns the deinstaller.
#pragma once

class Deinstaller;
class Fl_Box;
class Fl_Button;
class Fl_Window;

class DeinstallerWindow
{
public:
    explicit DeinstallerWindow(Deinstaller& deinstaller);
    ~DeinstallerWindow();
    DeinstallerWindow(const DeinstallerWindow&) = delete;
    DeinstallerWindow& operator=(const DeinstallerWindow&) = delete;

    // Shows the window and runs until it closes; the program's exit status (0 removed or
    // cancelled, 1 when anything could not be removed).
    int Go();

private:
    static void _RemoveClicked(void* data);
    static void _CancelClicked(void* data);
    void _Remove();

    Deinstaller& fDeinstaller;
    Fl_Window* fWindow = nullptr;
    Fl_Box* fStatus = nullptr;
    Fl_Button* fRemove = nullptr;
    Fl_Button* fCancel = nullptr;
    int fResult = 0;
};
