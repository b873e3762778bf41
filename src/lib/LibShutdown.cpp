/*
 * Starts the system shutdown tool from the command folder without waiting for it.
 */
#include "LibShutdown.h"

#include "FindDirectory.h"
#include "Path.h"
#include "Process.h"

#include <string>
#include <vector>

bool LibShutdown(bool restart)
{
    BPath bin;
    if (find_directory(B_BEOS_BIN_DIRECTORY, &bin) != B_OK)
        return false;
    // argv[0] is the tool's full path, and -r is added only for a restart.
    std::vector<std::string> argv{std::string(bin.Path()) + "/shutdown"};
    if (restart)
        argv.push_back("-r");
    return RunToolDetached(argv, nullptr) == B_OK;
}
