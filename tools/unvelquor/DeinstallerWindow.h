// DeinstallerWindow: the deinstaller's window. The product panel of the installation on
// the left; on the right the plan ("Remove", "Keep" and "Restore" lines), a status line,
// and "Cancel" / "Remove". "Remove" asks about each saved entry, carries out the plan,
// tells how it went and asks the application to quit; "Cancel" quits without a change.
// Main thread. Made with new and freed by Quit (like every window); the caller owns the
// deinstaller and the exit status, which must outlive the window.
#pragma once

#include "LibWindow.h"

#include <string>
#include <vector>

class BButton;
class BListView;
class BStringView;
class Deinstaller;
class InstallImage;

constexpr uint32 kDeinstallRemoveMessage = FourCC("vqdr");
constexpr uint32 kDeinstallCancelMessage = FourCC("vqdc");

class DeinstallerWindow : public LibWindow
{
public:
    // The deinstaller is planned already; exitStatus (may be null) receives 0 when the
    // removal succeeded or was cancelled, 1 when anything could not be removed.
    DeinstallerWindow(Deinstaller& deinstaller, int* exitStatus);

    // "<app_name> <version> Deinstaller", or the running program's file name without a
    // product name.
    static std::string TitleFor(const Deinstaller& deinstaller);

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Shows the lines in the list, in the given order, each shortened in the middle to
    // fit the list's width (the start and the end of a path tell the most).
    void ShowLines(const std::vector<std::string>& lines);
    // The lines given, whole.
    const std::vector<std::string>& Lines() const { return fLines; }

private:
    void _FillPanel();
    void _FillList();
    void _Remove();
    void _Finish();

    Deinstaller& fDeinstaller;
    int* fExitStatus;
    InstallImage* fImage = nullptr;
    BListView* fList = nullptr;
    BStringView* fStatus = nullptr;
    BButton* fRemove = nullptr;
    BButton* fCancel = nullptr;
    bool fDone = false;
    std::vector<std::string> fLines;
};
