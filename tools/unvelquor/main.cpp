// Unvelquor's command line: "--list" prints the plan, "--verify" lists installed files
// that were changed or are missing (exit 1 when any is), "--unattended" removes the
// installation (saved entries restored unless "--restore no"; with "--json" standard
// output carries JSON event lines and the human texts go to standard error); without
// options the window, when there is a display.
#include "Application.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "Deinstaller.h"
#include "DeinstallerWindow.h"
#include "FltkAlertPresenter.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "LibEventLines.h"
#include "LibFile.h"
#include "LibJsonObject.h"
#include "MainThread.h"
#include "Message.h"
#include "ProcessFacts.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr int kUsageStatus = 64;
constexpr int kNoDisplayStatus = 6;

constexpr const char* kUsageText =
    "Usage: Unvelquor                 open the deinstaller's window\n"
    "       Unvelquor --list          list what would be removed and restored\n"
    "       Unvelquor --verify        list installed files changed or missing\n"
    "       Unvelquor --unattended [--restore yes|no] [--json]\n"
    "                                 remove the installation without a window\n"
    "       Unvelquor --help | -h     show this text\n"
    "       Unvelquor --version       show the product's and Velquor's versions\n";

int Usage(const char* message)
{
    fprintf(stderr, "%s\n%s", message, kUsageText);
    return kUsageStatus;
}

// The product this deinstaller removes, with its version, then Velquor's.
int PrintVersion()
{
    BMessage config(0);
    // A deinstaller not yet placed by an installation carries no configuration.
    const bool configured =
        LibAppResource(uint32(B_READ_ONLY))
            .HasResource(config::kConfigResourceType, config::kConfigResourceId);
    if (configured && LoadConfiguration(&config) == B_OK) {
        std::string product = config.GetString(config::kAppName);
        const std::string version = config.GetString(config::kVersion);
        if (!version.empty())
            product += " " + version;
        printf("%s Deinstaller\n", product.c_str());
    }
    printf("Velquor %s\n", VELQUOR_VERSION);
    return 0;
}

// The window mode: the same configuration error as the installer's, else the window
// until it is done.
int RunWindow(Deinstaller& deinstaller)
{
    FltkAlertPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    if (deinstaller.Load() != B_OK) {
        LibError("%s", ConfigurationErrorText().c_str());
        return 1;
    }
    deinstaller.Plan();
    int status = 0;
    BApplication app(config::kDeinstallerAppSignature);
    auto* window = new DeinstallerWindow(deinstaller, &status);
    window->SetPosition(LibWindow::kCenter, nullptr);
    window->Show();
    app.Run();
    return status;
}

// "--unattended": removes the installation; the exit status.
int RunUnattended(Deinstaller& deinstaller, bool restore, bool json)
{
    // With --json standard output carries the events alone.
    std::unique_ptr<FILE, int (*)(FILE*)> eventStream(json ? TakeStandardOutput() : nullptr,
                                                      fclose);
    LibEventLines events(json, eventStream ? eventStream.get() : stdout);
    FILE* human = json ? stderr : stdout;
    if (deinstaller.Load() != B_OK) {
        events.Write("result", LibJsonObject()
                                   .Add("status", int32(1))
                                   .Add("installed", std::vector<std::string>())
                                   .Add("failed", std::vector<std::string>())
                                   .Add("changed", false)
                                   .AddNull("installation_folder"));
        return 1;
    }
    deinstaller.Plan();
    const std::string folder = deinstaller.InstallFolder();
    // Anything to do changes the machine: entries, saved entries or the folder itself.
    const bool changed = !deinstaller.RemoveList().empty() ||
                         !deinstaller.RestoreList().empty() ||
                         (!folder.empty() && LibExists(folder.c_str()));
    if (deinstaller.RemoveList().empty() && deinstaller.RestoreList().empty())
        fprintf(human, "Nothing of %s is left to remove.\n", deinstaller.ProductName().c_str());
    const bool removed = deinstaller.Run(restore);
    // What the removal itself saw go, without asking the disk again per entry.
    std::vector<std::string> gone;
    for (size_t index = 0; index < deinstaller.RemoveList().size(); index++) {
        const std::string& path = deinstaller.RemoveList()[index];
        const bool isGone = deinstaller.Removed()[index];
        events.Write("item", LibJsonObject().Add("name", path).Add("removed", isGone));
        if (isGone)
            gone.push_back(path);
    }
    if (removed)
        fprintf(human, "%s has been removed.\n", deinstaller.ProductName().c_str());
    else
        fprintf(stderr, "%s could not be removed completely.\n", deinstaller.ProductName().c_str());
    fflush(human);
    LibJsonObject result;
    result.Add("status", int32(removed ? 0 : 1))
        .Add("installed", std::vector<std::string>())
        .Add("failed", deinstaller.Failures())
        .Add("changed", changed)
        .Add("removed", int64(gone.size()));
    if (folder.empty())
        result.AddNull("installation_folder");
    else
        result.Add("installation_folder", folder);
    events.Write("result", result);
    return removed ? 0 : 1;
}

// The options of a run that is not answered at once (help, version).
struct Options {
    bool list = false;
    bool verify = false;
    bool unattended = false;
    bool restore = true;
    bool json = false;
};

// Reads the arguments into options; the usage status for arguments that do not go
// together, else 0.
int ParseOptions(int argc, char** argv, Options* options)
{
    for (int index = 1; index < argc; index++) {
        const std::string argument = argv[index];
        if (argument == "--list") {
            options->list = true;
        } else if (argument == "--verify") {
            options->verify = true;
        } else if (argument == "--unattended") {
            options->unattended = true;
        } else if (argument == "--json") {
            options->json = true;
        } else if (argument == "--restore" && index + 1 < argc) {
            const std::string value = argv[++index];
            if (value != "yes" && value != "no")
                return Usage("--restore takes yes or no.");
            options->restore = value == "yes";
        } else {
            return Usage(("Unknown argument: " + argument).c_str());
        }
    }
    if (options->json && !options->unattended)
        return Usage("--json goes with --unattended.");
    if (options->verify && (options->list || options->unattended))
        return Usage("--verify stands alone.");
    return 0;
}

// "--list": prints the plan; the exit status.
int RunList(Deinstaller& deinstaller)
{
    if (deinstaller.Load() != B_OK)
        return 1;
    deinstaller.Plan();
    deinstaller.PrintPlan(stdout);
    return deinstaller.Failures().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    RememberProgramName(argc > 0 ? argv[0] : nullptr);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        fputs(kUsageText, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return PrintVersion();
    Options options;
    if (int status = ParseOptions(argc, argv, &options); status != 0)
        return status;
    Deinstaller deinstaller;
    if (options.verify) {
        if (deinstaller.Load() != B_OK)
            return 1;
        return deinstaller.Verify(stdout) == 0 ? 0 : 1;
    }
    if (options.unattended && !options.list)
        return RunUnattended(deinstaller, options.restore, options.json);
    if (!options.list && !options.unattended) {
        // As the installer: the window was wanted but no display opens.
        if (!MainThread::Init()) {
            fprintf(stderr, "Unvelquor: no display; use --unattended to remove the installation "
                            "or --list to see what it would remove\n");
            return kNoDisplayStatus;
        }
        return RunWindow(deinstaller);
    }
    return RunList(deinstaller);
}
