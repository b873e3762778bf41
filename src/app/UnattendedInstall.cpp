/*
 * Installs without a window and answers the informational command-line modes. Run puts console
 * answerers in place for alerts and replace prompts, then goes through LoadPackage, SelectItems,
 * CheckLicenseAndDestination and Install. Each of these returns -1 to go on or an exit status to
 * stop, and WriteResult reports the outcome whichever stage ended the run. RunEngine starts the
 * engine's worker, which reports to a RunLooper; the main thread drains that looper until the
 * "install" thread ends or a stop signal posts a request. With --json, events go to the taken
 * standard output and human text to standard error. List, Version, Status and PrintLicense are
 * static and read the configuration on their own.
 */
#include "UnattendedInstall.h"

#include "Alert.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "ConsoleAlertPresenter.h"
#include "CreateDirectory.h"
#include "FileDescriptor.h"
#include "InstallConfig.h"
#include "InstallSelection.h"
#include "LibAlert.h"
#include "LibShutdown.h"
#include "Looper.h"
#include "Messenger.h"
#include "PackageVerify.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "ReplacePrompt.h"
#include "StopSignals.h"
#include "TreeOps.h"
#include "DryRun.h"
#include "LibEventLines.h"
#include "InstallationStatus.h"
#include "LibFile.h"
#include "LibJsonObject.h"

#include <cstring>
#include <memory>

namespace
{

// Posted by the signal listener and handled in RunLooper::MessageReceived alongside the worker's
// messages.
constexpr uint32 kStopRequested = FourCC("stop");
constexpr const char* kStoppedText = "Installation was stopped before it could complete.";

// Returns the first button whose label matches, or -1 when the alert has no such button.
int32 IndexOf(const BAlert& alert, const char* label)
{
    for (int32 index = 0; index < alert.CountButtons(); index++) {
        if (alert.ButtonLabel(index) == label)
            return index;
    }
    return -1;
}

// Answers the engine's questions as the command line says.
class Answers
{
public:
    explicit Answers(const CommandLine& line) : fLine(line) {}

    // The pairs are tried in order, and the first pair whose "no" button exists decides. For
    // example, with --launch given and buttons [Later, Run], the first pair has no "Abort" and is
    // skipped; the second finds Later at 0 and Run at 1, and returns 1. When the wanted "yes"
    // button is absent, the "no" button is taken. An alert that matches no pair gets button 0.
    int32 operator()(const BAlert& alert) const
    {
        struct Choice {
            const char* no;
            const char* yes;
            bool chosen;
        };
        const Choice choices[] = {
            {"Abort", "Continue", fLine.ContinueOnRequirements()},
            {"Later", "Run", fLine.Launch()},
            {"Restart Later", "Restart Now", fLine.Restart()},
        };
        for (const Choice& choice : choices) {
            int32 no = IndexOf(alert, choice.no);
            int32 yes = IndexOf(alert, choice.yes);
            // Either the "yes" button exists or it is not wanted: take "yes" only when it is
            // chosen and present.
            if (no >= 0 && (yes >= 0 || !choice.chosen))
                return choice.chosen && yes >= 0 ? yes : no;
            if (no >= 0)
                return no;
        }
        return 0;
    }

private:
    const CommandLine& fLine;
};

// The replace prompt of unattended runs: the command line's answer, printed.
class ConsoleReplacePrompt : public ReplacePrompt
{
public:
    ConsoleReplacePrompt(bool replace, LibEventLines& events) : fReplace(replace), fEvents(events)
    {
    }

    // The answer is always the command line's fixed choice, and applyToAll is never set, so the
    // answer is not marked to cover later conflicts.
    ReplaceAnswer Ask(const char* incomingPath, const char* existingPath, bool,
                      StopContext*) override
    {
        // The replace dialog's own question, then what it would show and the answer.
        std::string question = ReplaceQuestion(BPath(existingPath));
        fprintf(stderr, "[replace prompt]\n%s\n", question.c_str());
        fprintf(stderr,
                "Incoming: %s\nExisting: %s\nButtons: [Don't Replace] [Replace]\n"
                "Answer: %s\n",
                incomingPath, existingPath, fReplace ? "Replace" : "Don't Replace");
        // The flush puts the prompt on the terminal before the engine goes on.
        fflush(stderr);
        // The question and the answer are logged as an "alert" event, the same event name Run's
        // alert rule writes.
        fEvents.Write("alert", LibJsonObject()
                                   .Add("text", question)
                                   .Add("answer", fReplace ? "Replace" : "Don't Replace"));
        ReplaceAnswer answer;
        answer.replace = fReplace;
        answer.applyToAll = false;
        return answer;
    }

private:
    bool fReplace;
    LibEventLines& fEvents;
};

// The looper the worker reports to; the main thread drains it.
class RunLooper : public BLooper
{
public:
    // With events on, status texts go to standard error and progress to the events.
    explicit RunLooper(LibEventLines& events)
        : BLooper("unattended"),
          fEvents(events),
          fOut(events.IsOn() ? stderr : stdout),
          fTerminal(!events.IsOn() && StandardOutputIsTerminal())
    {
    }
    // A progress line still open is ended here, so any later output starts on its own line.
    ~RunLooper() override { EndLine(); }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kStatusMessage:
            ShowStatus(*message);
            break;
        case kThreadChangeMessage:
            EndLine();
            // Only the end of the worker thread named "install" ends the wait, and its status
            // becomes the result. Other thread changes only close the open line.
            if (message->GetString("name") == "install") {
                fResult = message->GetInt32("status");
                fDone = true;
            }
            break;
        // Setting fDone as well ends RunEngine's wait loop. fResult is left as it was.
        case kStopRequested:
            EndLine();
            fStopped = true;
            fDone = true;
            break;
        default:
            break;
        }
    }

    // These are set during dispatch and read by RunEngine between calls to WaitAndDispatch.
    bool fDone = false;
    bool fStopped = false;
    int32 fResult = 0;

private:
    // Status texts go one per line. On a terminal the line of the item being unpacked
    // stays open and is rewritten with its percentage; elsewhere (a log, a pipe) only the
    // texts appear, so what a script reads is unchanged.
    void ShowStatus(const BMessage& message)
    {
        // A message counts as progress when it carries a total byte count.
        bool progress = message.HasInt64(kStatusBytesTotal);
        std::string text = message.GetString("message");
        if (progress) {
            fEvents.Write("progress", LibJsonObject()
                                          .Add("text", text)
                                          .Add("bytes_done", message.GetInt64(kStatusBytesDone))
                                          .Add("bytes_total", message.GetInt64(kStatusBytesTotal)));
        } else {
            fEvents.Write("status", LibJsonObject().Add("text", text));
        }
        // Every message becomes an event first; off a terminal, progress never reaches the
        // console.
        if (progress && !fTerminal)
            return;
        if (progress) {
            // The carriage return rewrites the same line with the new percentage, and no newline
            // is written.
            fprintf(fOut, "\r%s", StatusLineText(message).c_str());
        } else {
            EndLine();
            fprintf(fOut, "%s", text.c_str());
            if (!fTerminal)
                fprintf(fOut, "\n");
        }
        // On a terminal even a plain status text is left without a newline. For example, "Copying"
        // followed by a progress message is rewritten in place, and the next plain text first gets
        // EndLine's newline.
        fLineOpen = fTerminal;
        fflush(fOut);
    }

    void EndLine()
    {
        if (fLineOpen)
            fprintf(fOut, "\n");
        fLineOpen = false;
        fflush(fOut);
    }

    LibEventLines& fEvents;
    // This is stderr while events are on, so that standard output carries only events.
    FILE* const fOut;
    const bool fTerminal;
    bool fLineOpen = false;
};

// A field of --list's tab-separated lines: tab, newline and backslash escaped, so every
// item is exactly one line of exactly six fields.
std::string ListField(const std::string& text)
{
    // For example, a tab becomes the two characters backslash and t. Backslashes are doubled so
    // that a literal backslash followed by t cannot be read as an escaped tab.
    std::string field;
    for (char c : text) {
        if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else if (c == '\\')
            field += "\\\\";
        else
            field += c;
    }
    return field;
}

// A destination given on the command line that does not exist is made when its parent
// folder exists; false with the reason when the folder is unusable.
bool PrepareDestination(const std::string& given, std::string* problem)
{
    // The checks use the normalized path, while the messages quote the text as it was given.
    const std::string path = BPath::Normalize(given);
    struct stat facts;
    // An existing path is usable only if it opens as a folder; a plain file there fails.
    if (TreeOps::Stat(path, &facts) == B_OK) {
        FileDescriptor folder;
        if (TreeOps::OpenFolder(path, &folder) != B_OK) {
            *problem = "the destination '" + given + "' is unusable: it is not a folder";
            return false;
        }
        return true;
    }
    // For example, "/opt/app" gives "/opt", "/app" gives "/" (slash at 0), and "app" gives ".".
    const size_t slash = path.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    FileDescriptor parentFolder;
    if (TreeOps::OpenFolder(parent, &parentFolder) != B_OK) {
        *problem = "the destination '" + given +
                   "' is unusable: neither it nor the folder it would be made in exists";
        return false;
    }
    // Only the last component is made, since its parent has just been found to exist.
    status_t status = create_directory(path.c_str(), 0755);
    if (status != B_OK) {
        *problem = "the destination '" + given + "' is unusable: it cannot be made (" +
                   StatusText(status) + ")";
        return false;
    }
    printf("Made the destination folder '%s'.\n", given.c_str());
    fflush(stdout);
    return true;
}

} // namespace

UnattendedInstall::UnattendedInstall(const CommandLine& commandLine) : fCommandLine(commandLine) {}

int UnattendedInstall::Version(FILE* out)
{
    BMessage config;
    const bool readable = LoadConfiguration(&config) == B_OK;
    // When the configuration can be read, the product line is printed before the framework's line.
    // When it cannot, only the framework's line and an error on standard error appear.
    if (readable) {
        std::string product = config.GetString(config::kAppName);
        const std::string version = config.GetString(config::kVersion);
        if (!version.empty())
            product += " " + version;
        fprintf(out, "%s\n", product.c_str());
    }
    fprintf(out, "Velquor %s\n", VELQUOR_VERSION);
    if (!readable) {
        fprintf(stderr, "%s\n", ConfigurationErrorText().c_str());
        return kExitUnreadable;
    }
    return 0;
}

int UnattendedInstall::List(FILE* out)
{
    BMessage config;
    if (LoadInstallerConfiguration(&config) != B_OK) {
        fprintf(stderr, "%s\n", ConfigurationErrorText().c_str());
        return kExitUnreadable;
    }
    // The index printed is the item's position in this list. ReportItem uses the same position to
    // find the item's instructions after a run.
    std::vector<BMessage> items = InstallItemsOf(config);
    for (size_t index = 0; index < items.size(); index++) {
        const BMessage& item = items[index];
        BMessage meta;
        // If the item has no meta message, meta stays empty, so the destination field comes out
        // empty and the link field becomes kNone.
        item.FindMessage(config::kInstallMeta, &meta);
        std::string types;
        for (const std::string& type : InstallTypesOf(item))
            types += (types.empty() ? "" : ",") + type;
        std::string fileName = item.GetString(config::kFileName);
        std::string link = meta.GetString(config::kLink);
        fprintf(out, "%zu\t%s\t%lld\t%s\t%s\t%s\n", index,
                ListField(config::LeafOf(fileName.c_str())).c_str(),
                static_cast<long long>(config::ItemSize(item)), types.empty() ? "-" : types.c_str(),
                ListField(meta.GetString(config::kDestination)).c_str(),
                ListField(link.empty() ? config::kNone : link).c_str());
    }
    return 0;
}

int UnattendedInstall::Status(const CommandLine& commandLine)
{
    // A damaged installer, or one the trust policy refuses, says nothing about what is
    // installed: it could not install it either.
    std::string signer;
    // With installing false the failure messages carry no "nothing was installed" suffix.
    const int checked = CheckPackageBeforeInstall(commandLine.Program(), &signer, false);
    if (checked != 0)
        return checked;
    InstallConfig engine;
    if (LoadInstallerConfiguration(&engine) != B_OK) {
        fprintf(stderr, "%s\n", ConfigurationErrorText().c_str());
        return kExitUnreadable;
    }
    std::string destination;
    // Without --destination, an empty destination is passed to InstallationStatus.
    if (!commandLine.Destination().empty()) {
        engine.SetDestination(commandLine.Destination());
        destination = engine.DestinationPath();
    }
    printf("%s\n", InstallationStatus(engine, destination).Json().Text().c_str());
    return 0;
}

int UnattendedInstall::PrintLicense(FILE* out)
{
    BMessage config;
    if (LoadInstallerConfiguration(&config) != B_OK) {
        fprintf(stderr, "%s\n", ConfigurationErrorText().c_str());
        return kExitUnreadable;
    }
    std::string text = config.GetString(config::kLicense);
    fputs(text.c_str(), out);
    // A newline is added only when the text lacks one, and an empty licence prints nothing.
    if (!text.empty() && text.back() != '\n')
        fputc('\n', out);
    return 0;
}

int UnattendedInstall::Run()
{
    // Signals are taken by one thread of ours; every other thread blocks them. A closed
    // terminal (SIGHUP) stops the installation like SIGTERM; a closed output pipe must not
    // kill it half-way (SIGPIPE ignored; the write errors are ignored too).
    StopSignals signals;

    // With --json standard output carries the events alone: everything else written to it,
    // by this process or a program it starts, goes to standard error.
    std::unique_ptr<FILE, int (*)(FILE*)> eventStream(
        fCommandLine.Json() ? TakeStandardOutput() : nullptr, fclose);
    LibEventLines events(fCommandLine.Json(), eventStream ? eventStream.get() : stdout);
    FILE* human = events.IsOn() ? stderr : stdout;
    ConsoleAlertPresenter presenter(stderr);
    // Answers is copied into the rule. Every answer it gives is also written as an "alert" event.
    presenter.SetRule([&events, answers = Answers(fCommandLine)](const BAlert& alert) {
        int32 answer = answers(alert);
        events.Write("alert", LibJsonObject()
                                  .Add("text", alert.Text())
                                  .Add("answer", alert.ButtonLabel(answer)));
        return answer;
    });
    // Both hooks point at locals of Run, so they are cleared at the end before those locals go out
    // of scope.
    SetAlertPresenter(&presenter);
    ConsoleReplacePrompt prompt(fCommandLine.Replace(), events);
    SetReplacePrompt(&prompt);

    RunResult result;
    // The value -1 means "go on", and each stage runs only when the one before returned -1.
    int status = 0;
    {
        InstallConfig engine;
        // If LoadPackage fails it leaves the engine empty, so InstallItemsOf gives no items and
        // the later stages are skipped.
        status = LoadPackage(engine);
        std::vector<BMessage> items = InstallItemsOf(engine);
        // No item starts selected; SelectItems decides.
        std::vector<bool> selected(items.size(), false);
        if (status == -1)
            status = SelectItems(items, &selected);
        if (status == -1)
            status = CheckLicenseAndDestination(engine);
        if (status == -1) {
            MarkSelection(&engine, selected);
            status = Install(engine, items, selected, RunOutput{signals, events, human}, &result);
        }
    }
    // The result event is written for every outcome, including early failures, which report the
    // default RunResult.
    WriteResult(events, status, result);
    SetReplacePrompt(nullptr);
    SetAlertPresenter(nullptr);
    return status;
}

int UnattendedInstall::LoadPackage(InstallConfig& engine) const
{
    // The package is checked before its configuration is even read.
    std::string signer;
    int status = CheckPackageBeforeInstall(fCommandLine.Program(), &signer);
    if (status != 0)
        return status;
    if (LoadInstallerConfiguration(&engine) != B_OK) {
        // Emptying the engine keeps a partly read configuration from reaching Run's InstallItemsOf
        // call.
        engine.MakeEmpty();
        LibError("%s", ConfigurationErrorText().c_str());
        return kExitUnreadable;
    }
    // Who signed the package is said before anything else happens.
    printf("The installer is %s.\n", signer.c_str());
    fflush(stdout);
    return -1;
}

int UnattendedInstall::SelectItems(const std::vector<BMessage>& items,
                                   std::vector<bool>* selected) const
{
    // The name is matched against the leaf of each item's file name, and the first match wins when
    // leaves repeat.
    auto indexOf = [&items](const std::string& name) -> int {
        for (size_t index = 0; index < items.size(); index++) {
            std::string fileName = items[index].GetString(config::kFileName);
            if (name == config::LeafOf(fileName.c_str()))
                return int(index);
        }
        return -1;
    };
    // An item is preselected when any of its install types equals the one asked for on the command
    // line.
    for (size_t index = 0; index < items.size(); index++) {
        for (const std::string& type : InstallTypesOf(items[index]))
            (*selected)[index] = (*selected)[index] || type == fCommandLine.InstallType();
    }
    // Selections are applied before deselections, so a name given to both ends up deselected. An
    // unknown name stops the run with the usage status before any later name is applied.
    for (const auto* names : {&fCommandLine.Selected(), &fCommandLine.Deselected()}) {
        for (const std::string& name : *names) {
            int index = indexOf(name);
            if (index < 0) {
                fprintf(stderr, "%s: no install item named \"%s\"\n",
                        fCommandLine.Program().c_str(), name.c_str());
                return kExitUsage;
            }
            (*selected)[index] = names == &fCommandLine.Selected();
        }
    }
    return -1;
}

int UnattendedInstall::CheckLicenseAndDestination(const InstallConfig& engine) const
{
    // A package that asks for its licence to be accepted is not installed by a script
    // that has not said so.
    if (!fCommandLine.DryRun() && !fCommandLine.AcceptLicense() &&
        engine.GetBool(config::kLicenseMustBeAccepted)) {
        fprintf(stderr,
                "%s: the licence of this package must be accepted: read it with "
                "--print-license and run again with --accept-license\n",
                fCommandLine.Program().c_str());
        return kExitUsage;
    }
    std::string problem;
    if (!fCommandLine.Destination().empty() &&
        !PrepareDestination(fCommandLine.Destination(), &problem)) {
        fprintf(stderr, "%s: %s\n", fCommandLine.Program().c_str(), problem.c_str());
        return kInstallNoFolder;
    }
    return -1;
}

int UnattendedInstall::Install(InstallConfig& engine, const std::vector<BMessage>& items,
                               const std::vector<bool>& selected, const RunOutput& output,
                               RunResult* result)
{
    // Without --destination the engine's initial destination is used.
    if (fCommandLine.Destination().empty())
        engine.SetDestination(InitialDestination(engine));
    else
        engine.SetDestination(fCommandLine.Destination());
    engine.Run().Options().waitForLock = fCommandLine.Wait();
    engine.Run().Options().mayOpenFolder = false;
    engine.SetExtraLog(fCommandLine.LogFile());
    engine.Run().Options().licenseAccepted = fCommandLine.AcceptLicense();
    // The folder is worked out before the run and reported afterwards only if the run changed the
    // machine and the folder exists.
    const std::string folder = InstallationStatus::FolderUnder(engine, engine.DestinationPath());

    // This is the state before the run, used by the dry run and by --if-needed.
    InstallationStatus before(engine, engine.DestinationPath());
    if (fCommandLine.DryRun()) {
        // A dry run reports its plan and returns 0 without running the engine, so the result event
        // says nothing changed.
        DryRun(engine, before, fCommandLine.Replace()).Report(output.events, stdout);
        return 0;
    }
    // When an install is needed only if not current and the product is already current, the
    // existing folder is reported, changed stays false, and the status is 0.
    if (fCommandLine.IfNeeded() && before.Current()) {
        fprintf(output.human, "%s %s is already installed in %s.\n",
                engine.GetString(config::kAppName).c_str(),
                engine.GetString(config::kVersion).c_str(), before.InstallationFolder().c_str());
        fflush(output.human);
        result->folder = before.InstallationFolder();
        return 0;
    }
    const int status = RunEngine(engine, output.signals, output.events, output.human, result);
    // Item events are written only for selected items, in index order, and also after a stopped or
    // failed run.
    for (size_t index = 0; index < items.size(); index++) {
        if (selected[index])
            ReportItem(engine, items[index], index, output.events, result);
    }
    result->failed = engine.Run().Failures();
    if (result->changed && LibExists(folder.c_str()))
        result->folder = folder;
    return status;
}

void UnattendedInstall::WriteResult(LibEventLines& events, int status, const RunResult& result)
{
    // An empty folder is written as a JSON null rather than an empty string.
    events.Write("result", LibJsonObject()
                               .Add("status", int32(status))
                               .Add("installed", result.installed)
                               .Add("failed", result.failed)
                               .Add("changed", result.changed)
                               .Merge(result.folder.empty()
                                          ? LibJsonObject().AddNull("installation_folder")
                                          : LibJsonObject().Add("installation_folder",
                                                                result.folder)));
}

void UnattendedInstall::ReportItem(const InstallConfig& engine, const BMessage& item,
                                   size_t index, LibEventLines& events, RunResult* result)
{
    std::string leaf = config::LeafOf(item.GetString(config::kFileName).c_str());
    BMessage instructions;
    BMessage after;
    engine.FindMessage(config::kInstallInstructions, &instructions);
    // The item's index is also its position in the instructions' list of install files, which
    // holds its final file name after the run.
    instructions.FindMessage(config::kInstallFile, int32(index), &after);
    std::string placed = after.GetString(config::kFileName);
    // An item the run placed names its final place; one it did not is marked.
    bool installed = !after.HasBool(config::kUnplaced) && placed.rfind('/', 0) == 0 &&
                     LibExists(placed.c_str());
    if (installed)
        result->installed.push_back(leaf);
    LibJsonObject members;
    members.Add("name", leaf).Add("installed", installed);
    if (installed)
        members.Add("path", placed);
    else
        members.AddNull("path");
    events.Write("item", members);
}

int UnattendedInstall::RunEngine(InstallConfig& engine, StopSignals& signals, LibEventLines& events,
                                 FILE* human, RunResult* result)
{
    RunLooper looper(events);
    // The listener only posts a message; the stop itself is handled on the main thread during
    // dispatch.
    signals.Listen([&looper] { looper.PostMessage(kStopRequested); });

    engine.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    // WaitAndDispatch(-1) blocks until a message arrives. The loop ends on the end of the install
    // thread or on a stop request.
    while (!looper.fDone)
        looper.WaitAndDispatch(-1);

    int status = 0;
    if (looper.fStopped) {
        // The worker is killed first; DispatchPending then shows the status texts it had already
        // queued.
        engine.Kill();
        // Status texts the worker sent before it stopped are still shown.
        looper.DispatchPending();
        LibError("%s", kStoppedText);
        status = kExitStopped;
    } else {
        status = looper.fResult;
        // An engine result of kInstallDamaged becomes the process's kExitUnreadable. A run that
        // finished but was stopped by requirements becomes kExitRequirements.
        if (status == kInstallDamaged)
            status = kExitUnreadable;
        if (status == kInstallDone && engine.Run().StoppedByRequirements())
            status = kExitRequirements;
        if (engine.Run().RestartRequested())
            LibShutdown(true);
    }
    // The run changed the machine once it made its installation folder.
    result->changed = engine.Run().CanUndo();
    // The exit status stays that of the stop or of the failed items.
    if ((status == kExitStopped || status == kInstallIncomplete) && engine.Run().CanUndo()) {
        if (fCommandLine.UndoOnFailure()) {
            fprintf(human, "Undoing the changes made so far...\n");
            fflush(human);
            std::vector<std::string> failures = engine.Run().UndoLastRun();
            for (const std::string& failure : failures)
                fprintf(stderr, "%s\n", failure.c_str());
            fprintf(human, failures.empty() ? "The changes have been undone.\n"
                                            : "The changes could not all be undone.\n");
        } else {
            engine.Run().KeepLastRun();
        }
    }
    // Listening stops before returning because the listener refers to the looper, which is
    // destroyed at the end of this method.
    signals.StopListening();
    return status;
}
