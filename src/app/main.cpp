// The installer's entry: the window, or one of the command-line modes.

#include "CommandLine.h"
#include "LibraryPath.h"
#include "ProcessFacts.h"
#include "PackageVerify.h"
#include "TrustedKeys.h"
#include "UnattendedInstall.h"

#include <cstdio>

int RunInstallerWindow(int argc, char** argv);
int AddHelpFile(const char* path);

int main(int argc, char** argv)
{
    SeedLibraryPath();
    RememberProgramName(argc > 0 ? argv[0] : nullptr);
    CommandLine line(argc, argv);
    TrustedKeys::SetNamedFiles(line.TrustedKeyFiles());
    switch (line.GetMode()) {
    case CommandLine::kUsage:
        if (!line.Error().empty()) {
            fprintf(stderr, "%s: %s\n", line.Program().c_str(), line.Error().c_str());
            return kExitUsage;
        }
        fputs(CommandLine::Usage(), stdout);
        return 0;
    case CommandLine::kVerify:
        return VerifyPackage(stdout);
    case CommandLine::kList:
        return UnattendedInstall::List(stdout);
    case CommandLine::kVersion:
        return UnattendedInstall::Version(stdout);
    case CommandLine::kUnattended:
        return UnattendedInstall(line).Run();
    case CommandLine::kStatus:
        return UnattendedInstall::Status(line);
    case CommandLine::kPrintLicense:
        return UnattendedInstall::PrintLicense(stdout);
    case CommandLine::kAddHelp:
        return AddHelpFile(line.HelpFile().c_str());
    case CommandLine::kWindow:
        break;
    }
    return RunInstallerWindow(argc, argv);
}
