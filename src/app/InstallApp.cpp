#include "InstallApp.h"

#include "InstallerWin.h"
#include "LibSetAppVersion.h"
#include "LibWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

InstallApp::InstallApp(const char* executablePath) : BApplication(kInstallerSignature)
{
    // A read-only installer keeps its record as built; start-up goes on.
    LibSetAppVersion(InstallerVersion(), executablePath);
    fHelp.SetSignature(kInstallerSignature);
    // The installer's document type is not registered in the user's MIME database: an
    // installer that only ran must leave nothing of itself in the home folder.
    fWindow = new InstallerWin(executablePath);
    fWindow->Run();
}

InstallApp::~InstallApp() = default;

void InstallApp::ReadyToRun()
{
    fWindow->SetPosition(LibWindow::kCenter, nullptr);
    if (fWindow->LoadResources())
        fWindow->Show();
}

bool InstallApp::QuitRequested()
{
    // A second close while an undo works waits for it.
    if (fWindow->IsUndoing())
        return false;
    fWindow->QuitRunning();
    fExitStatus = fWindow->ExitStatus();
    return true;
}

void InstallApp::StopOnSignal()
{
    // An undo under way ends first; the application ends with it.
    if (fWindow->IsUndoing())
        return;
    fWindow->QuitOnSignal();
    fExitStatus = fWindow->ExitStatus();
    Quit();
}

void InstallApp::MessageReceived(BMessage* message)
{
    if (message->what == kHelpRequestMessage)
        fHelp.MessageReceived(message);
    else if (message->what == kTipMessage)
        fTipManager.MessageReceived(message);

    else
        BApplication::MessageReceived(message);
}

void InstallApp::ArgvReceived(int32 argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "-help") != 0)
        return;
    if (argc == 3) {
        fHelp.AddHelpFile(argv[2]);
        fflush(stderr);
        std::_Exit(0);
    }
    fputs("Help file requred\n", stderr);
}
