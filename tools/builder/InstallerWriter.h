// InstallerWriter: makes an installer from a build plan: a copy of the installer stub
// that carries the configuration ('CSTR' 2002 "VQC:configuration"), one zip archive per
// item ('RAWT' 2100 + i, named like the item), the deinstaller archive ('RAWT' 2001
// "Unvelquor") and the help archive ('RAWT' 2002 "hv:help"). The installer is built
// under a temporary name beside the output and renamed into place only when complete, so
// a failure never leaves a partial installer. Stateless; one build at a time per process
// (archiving runs the zip tool in a private temporary folder).
#pragma once

#include "BuildPlan.h"
#include "SupportDefs.h"

#include <string>

class InstallerWriter
{
public:
    // Name of the help file inside its archive: the application signature's leaf + ".help".
    static constexpr const char* kHelpEntryName = "x-vnd.Harlune.Velq.help";

    // B_OK, or an error with a one-line description of what failed.
    static status_t Write(const BuildPlan& plan, const std::string& stub, const std::string& output,
                          std::string* problem);
};
