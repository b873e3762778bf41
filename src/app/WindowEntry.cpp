// The window mode and the "-help FILE" mode of the installer.

#include "FltkAlertPresenter.h"
#include "HelpManager.h"
#include "InstallApp.h"
#include "ReplaceAlertPrompt.h"

#include <memory>

int RunInstallerWindow(int argc, char** argv)
{
    BApplication::SetCommandLine(argc, argv);
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    ReplaceAlertPrompt prompt;
    SetReplacePrompt(&prompt);
    int status = 0;
    {
        auto app = std::make_unique<InstallApp>();
        app->Run();
    }
    SetReplacePrompt(nullptr);
    return status;
}

int AddHelpFile(const char* path)
{
    // The outcome is printed; the exit status is 0 either way.
    HelpManager manager;
    manager.AddHelpFile(path);
    return 0;
}
