/*
 * Keeps incoming help requests, dropping the oldest once sixteen are held, and writes a help file
 * into the application's resources, printing the outcome on standard error.
 */
#include "HelpHook.h"

#include "Configuration.h"
#include "LibAppResource.h"

#include <cstdio>

void HelpHook::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    if (fRequests.size() >= 16)
        fRequests.erase(fRequests.begin());
    fRequests.push_back(*message);
}

void HelpHook::AddHelpFile(const char* path)
{
    LibAppResource resources(B_READ_WRITE);
    bool added = resources.AddEntry(path, config::kHelpResourceId, config::kHelpResourceName);
    if (added)
        added = resources.Sync() == B_OK;
    fprintf(stderr, "%s help file %s\n", added ? "Added" : "Unable to add", path);
}
