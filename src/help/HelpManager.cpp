#include "HelpManager.h"

#include "Configuration.h"
#include "Entry.h"
#include "HelpWindow.h"
#include "LibAppResource.h"
#include "Message.h"

#include <cstdio>
#include <string>

HelpManager::HelpManager() {}

HelpManager::~HelpManager() {}

void HelpManager::SetSignature(const char* signature)
{
    fBaseName = signature != nullptr ? signature : "";
    // A signature without "/" is its own base name (cutting would lose its first letter).
    if (fBaseName.Contain('/'))
        fBaseName.FromLast('/', 1);
}

LibString HelpManager::ViewPath(const BMessage& request)
{
    LibString path;
    std::string part;
    if (request.FindString("window", &part) == B_OK)
        path = part.c_str();
    else
        path = "";
    for (int32 i = 0; request.FindString("view", i, &part) == B_OK; i++) {
        path += "/";
        path += part.c_str();
    }
    return path;
}

void HelpManager::MessageReceived(BMessage* message)
{
    if (message == nullptr || message->what != kHelpRequestMessage)
        return;
    if (fWindow == nullptr) {
        const char* base = fBaseName.String();
        fWindow = new HelpWindow(base != nullptr ? base : "", this);
        fWindow->Run();
        fWindow->SetPosition(LibWindow::kMiddleRight, nullptr);
    }
    LibString path = ViewPath(*message);
    fWindow->HelpForInterface(path.String());
    if (fWindow->Lock()) {
        if (fWindow->IsHidden())
            fWindow->Pop();
        fWindow->Unlock();
    }
}

bool HelpManager::AddHelpFile(const char* path, LibAppResource& resources)
{
    if (path == nullptr || !BEntry(path).Exists()) {
        fprintf(stderr, "%s does not exist\n", path != nullptr ? path : "(null)");
        return false;
    }
    bool added = resources.IsAttached() &&
                 resources.AddEntry(path, config::kHelpResourceId, config::kHelpResourceName) &&
                 resources.Sync() == B_OK;
    fprintf(stderr, added ? "%s added to application\n" : "%s failed to add to application\n",
            path);
    return added;
}

bool HelpManager::AddHelpFile(const char* path)
{
    if (path == nullptr || !BEntry(path).Exists()) {
        fprintf(stderr, "%s does not exist\n", path != nullptr ? path : "(null)");
        return false;
    }
    LibAppResource resources(B_READ_WRITE);
    return AddHelpFile(path, resources);
}

void HelpManager::CloseWindow()
{
    if (fWindow == nullptr)
        return;
    if (fWindow->Lock()) {
        fWindow->Quit(); // freed later on the main thread, so the lock is still ours to drop
        fWindow->Unlock();
    }
    fWindow = nullptr;
}
