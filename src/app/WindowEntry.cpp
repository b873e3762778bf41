// Entry points of the window modes until the installer window is linked in.

#include "Configuration.h"
#include "LibAppResource.h"

#include <cstdio>

int RunInstallerWindow(int, char**)
{
    fprintf(stderr, "velquor: this build has no installer window; use --unattended\n");
    return 1;
}

int AddHelpFile(const char* path)
{
    LibAppResource resources(B_READ_WRITE);
    bool added = resources.AddEntry(path, config::kHelpResourceId, config::kHelpResourceName);
    if (added)
        added = resources.Sync() == B_OK;
    fprintf(stderr, "%s help file %s\n", added ? "Added" : "Unable to add", path);
    return 0;
}
