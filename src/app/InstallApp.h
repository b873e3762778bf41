// InstallApp: the installer's application. It writes its version record, names itself
// the preferred application of "text/x-velq", creates the installer window and, when
// ready, centres it, loads the configuration and shows it. Tip messages ('stip') go to
// the tool-tip manager, help requests ('help') to the help hook. Quitting first stops a
// running installation; a stop signal stops it without a question. Made and run on the
// main thread.
#pragma once

#include "Application.h"
#include "HelpManager.h"
#include "LibTipManager.h"

class InstallerWin;

constexpr const char* kInstallerSignature = "application/x-vnd.Harlune.Velq";
constexpr const char* kInstallerDocumentType = "text/x-velq";

class InstallApp : public BApplication
{
public:
    // executablePath: the installer to load (null: the running program).
    explicit InstallApp(const char* executablePath = nullptr);
    ~InstallApp() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void ReadyToRun() override;
    void ArgvReceived(int32 argc, char** argv) override;

    InstallerWin* Window() const { return fWindow; }
    // The program's exit status, as the window found it when the application quit.
    int ExitStatus() const { return fExitStatus; }
    // Main thread, on a stop signal (SIGINT, SIGTERM, SIGHUP): stops a running
    // installation without a question and ends the application (also from inside an
    // alert's loop).
    void StopOnSignal();
    HelpManager& Help() { return fHelp; }

private:
    LibTipManager fTipManager;
    HelpManager fHelp;
    InstallerWin* fWindow;
    int fExitStatus = 0;
};
