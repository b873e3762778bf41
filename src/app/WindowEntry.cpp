// The window mode and the "-help FILE" mode of the installer.

#include "CommandLine.h"
#include "Environment.h"
#include "FltkAlertPresenter.h"
#include "HelpManager.h"
#include "InstallApp.h"
#include "InstallerWin.h"
#include "MainThread.h"
#include "ReplaceAlertPrompt.h"
#include "StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The window answers with the command line's statuses for the same outcomes.
static_assert(InstallerWin::kExitDamaged == kExitUnreadable);
static_assert(InstallerWin::kExitRequirements == kExitRequirements);
static_assert(InstallerWin::kExitStopped == kExitStopped);

int RunInstallerWindow(int argc, char** argv)
{
    BApplication::SetCommandLine(argc, argv);
    // Before any thread starts, so that only the listener takes the stop signals.
    StopSignals signals;
    // Without a display the toolkit can only end the process; say why and what to do.
    if (!MainThread::Init()) {
        // The help option without its file is told before anything else, as the window
        // would have told it.
        if (argc >= 2 && std::string(argv[1]) == "-help")
            fputs("Help file requred\n", stderr);
        std::string display = Environment::Value("DISPLAY");
        std::string program = CommandLine(argc, argv).Program();
        if (display.empty())
            fprintf(stderr,
                    "%s: no display (DISPLAY is not set); use --unattended to install "
                    "without a window\n",
                    program.c_str());
        else
            fprintf(stderr,
                    "%s: cannot open the display \"%s\"; use --unattended to install "
                    "without a window\n",
                    program.c_str(), display.c_str());
        return kExitNoDisplay;
    }
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    ReplaceAlertPrompt prompt;
    SetReplacePrompt(&prompt);
    int status = 0;
    {
        auto app = std::make_unique<InstallApp>();
        InstallApp* running = app.get();
        // Handled on the main thread even inside an alert's loop, whose alerts then close.
        signals.Listen([running, &presenter] {
            MainThread::Post([running, &presenter] {
                running->StopOnSignal();
                presenter.CloseAll();
            });
        });
        app->Run();
        signals.StopListening();
        status = app->ExitStatus();
    }
    SetReplacePrompt(nullptr);
    return status;
}

int AddHelpFile(const char* path)
{
    // The outcome is printed; a help file that could not be stored (a missing file, a
    // read-only installer) is a failure of the command.
    HelpManager manager;
    return manager.AddHelpFile(path) ? 0 : 1;
}
