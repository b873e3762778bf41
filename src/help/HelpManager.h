// HelpManager: the installer's help. The application hands it every 'help' request
// (Shift-F1 over a view) and it opens the help window on that view's topic; it also
// stores a help file into the program for the -help option. Held by value by the
// application and called on the application thread; it owns no window beyond CloseWindow
// (windows end with the application's run).
#pragma once

#include "LibString.h"
#include "SupportDefs.h"

class BMessage;
class HelpWindow;
class LibAppResource;

class HelpManager
{
public:
    HelpManager();
    virtual ~HelpManager();

    // The help file's base name is the text after the signature's last "/".
    void SetSignature(const char* signature);
    const LibString& BaseName() const { return fBaseName; }

    // Handles 'help' requests ("window" and "view" strings); ignores every other message.
    void MessageReceived(BMessage* message);
    // Stores the file at path as the program's help resource; reports the outcome on
    // standard error. True when stored.
    bool AddHelpFile(const char* path);
    // The same into the resources given (open for writing), which are synced.
    static bool AddHelpFile(const char* path, LibAppResource& resources);
    // Quits the help window, if there is one, and forgets it.
    void CloseWindow();

    // The help window, or null before the first help request.
    HelpWindow* Window() const { return fWindow; }
    // The view path a help request names: the window, then each view, joined by "/".
    static LibString ViewPath(const BMessage& request);

private:
    LibString fBaseName;
    HelpWindow* fWindow = nullptr;
};
