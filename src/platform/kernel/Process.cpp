#include "Process.h"

#include "StopContext.h"
#include "SystemCalls.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// The argument vector as the exec calls want it; the strings stay owned by argv.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const auto& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Checks argv and finds its program; B_OK with the program's path.
status_t Resolve(const std::vector<std::string>& argv, std::string* program)
{
    if (argv.empty() || argv[0].empty())
        return B_BAD_VALUE;
    for (const auto& argument : argv)
        if (argument.find('\0') != std::string::npos)
            return B_BAD_VALUE;
    if (!FindExecutable(argv[0], program))
        return B_ENTRY_NOT_FOUND;
    struct stat st;
    if (stat(program->c_str(), &st) != 0)
        return B_ENTRY_NOT_FOUND;
    if (!S_ISREG(st.st_mode) || access(program->c_str(), X_OK) != 0)
        return B_PERMISSION_DENIED;
    return B_OK;
}

// The child's side of a start: every signal back to its default action and unblocked,
// and the standard streams chosen by mask (kToolDiscard*, plus kNullInput) from
// /dev/null. Async-signal-safe: runs between fork and exec.
constexpr uint32 kNullInput = 0x100;
constexpr uint32 kNullAll = kNullInput | kToolDiscardOutput | kToolDiscardErrors;

bool ResetChild(uint32 mask)
{
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; signal++)
        sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = open("/dev/null", O_RDWR);
    if (null < 0)
        return false;
    if ((mask & kNullInput) != 0)
        dup2(null, STDIN_FILENO);
    if ((mask & kToolDiscardOutput) != 0)
        dup2(null, STDOUT_FILENO);
    if ((mask & kToolDiscardErrors) != 0)
        dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO)
        close(null);
    return true;
}

// Writes what a child reports to its parent and ends the child. Async-signal-safe.
template <typename Report> [[noreturn]] void ReportAndExit(int fd, const Report& report, int code)
{
    (void)!write(fd, &report, sizeof(report));
    _exit(code);
}

// Makes the close-on-exec pipe a child reports through and forks; in the parent the
// write end is closed again. -1 with *status set when either failed.
pid_t ForkReporting(int pipeFds[2], status_t* status)
{
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *status = StatusFromErrno(errno);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        *status = StatusFromErrno(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1;
    }
    if (pid == 0)
        close(pipeFds[0]);
    else
        close(pipeFds[1]);
    return pid;
}

// Reads a child's whole report and closes the pipe; false when the child reported
// nothing (its exec succeeded).
template <typename Report> bool ReadReport(int fd, Report* report)
{
    ssize_t got;
    do {
        got = read(fd, report, sizeof(*report));
    } while (got < 0 && errno == EINTR);
    close(fd);
    return got == ssize_t(sizeof(*report));
}

// Waits for a child to end, resuming interrupted waits; its wait status.
pid_t Reap(pid_t child, int* waitStatus)
{
    pid_t result;
    do {
        result = waitpid(child, waitStatus, 0);
    } while (result < 0 && errno == EINTR);
    return result;
}

// A start's error reported by errno: a missing program or folder reads as not found.
status_t StartError(int error)
{
    return error == ENOENT ? B_ENTRY_NOT_FOUND : StatusFromErrno(error);
}

// B_OK when folder is null or an existing folder.
status_t CheckFolder(const char* folder)
{
    if (folder == nullptr)
        return B_OK;
    struct stat st;
    if (stat(folder, &st) != 0)
        return StatusFromErrno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

// Starts the tool in a session of its own (no controlling terminal, so nothing it does
// can wait on the user's terminal; its group is the one a stop kills), with standard input
// from /dev/null, and with a parent-death signal, so no tool outlives a killed installer.
// Between fork and exec only async-signal-safe calls are made; an exec failure is passed
// back through a close-on-exec pipe.
status_t SpawnTool(const char* program, char* const* pointers, const char* workingDirectory,
                   uint32 flags, pid_t* child)
{
    int pipeFds[2];
    pid_t parent = getpid();
    status_t status = B_OK;
    pid_t pid = ForkReporting(pipeFds, &status);
    if (pid < 0)
        return status;
    if (pid == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            ReportAndExit(pipeFds[1], errno, 127);
        if (getppid() != parent)
            _exit(127); // the installer is already gone
        if (setsid() < 0)
            ReportAndExit(pipeFds[1], errno, 127);
        if (!ResetChild(kNullInput | flags))
            ReportAndExit(pipeFds[1], errno, 127);
        if (workingDirectory != nullptr && chdir(workingDirectory) != 0)
            ReportAndExit(pipeFds[1], errno, 127);
        execve(program, pointers, environ);
        ReportAndExit(pipeFds[1], errno, 127);
    }
    int reported = 0;
    if (ReadReport(pipeFds[0], &reported)) {
        int ignored = 0;
        Reap(pid, &ignored);
        return StartError(reported);
    }
    *child = pid;
    return B_OK;
}

} // namespace

bool FindExecutable(const std::string& name, std::string* path)
{
    if (name.empty() || path == nullptr)
        return false;
    if (name.find('/') != std::string::npos) {
        *path = name;
        return access(name.c_str(), F_OK) == 0;
    }
    const char* variable = getenv("PATH");
    std::string folders = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue; // relative entries would depend on the current folder
        std::string candidate = folder + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

status_t RunTool(const std::vector<std::string>& argv, const char* workingDirectory,
                 int* exitStatus, uint32 flags)
{
    std::string program;
    status_t status = Resolve(argv, &program);
    if (status != B_OK)
        return status;
    status = CheckFolder(workingDirectory);
    if (status != B_OK)
        return status;
    StopContext::Checkpoint();

    std::vector<char*> pointers = ArgumentPointers(argv);
    pid_t child = -1;
    status = SpawnTool(program.c_str(), pointers.data(), workingDirectory, flags, &child);
    if (status != B_OK)
        return status;

    StopContext* context = StopContext::Current();
    if (context != nullptr)
        context->SetChild(child); // the child leads its own group
    int waitStatus = 0;
    pid_t result = Reap(child, &waitStatus);
    if (context != nullptr)
        context->ClearChild();
    StopContext::Checkpoint();
    if (result < 0)
        return StatusFromErrno(errno);
    if (exitStatus != nullptr) {
        if (WIFEXITED(waitStatus))
            *exitStatus = WEXITSTATUS(waitStatus);
        else if (WIFSIGNALED(waitStatus))
            *exitStatus = 128 + WTERMSIG(waitStatus);
        else
            *exitStatus = -1;
    }
    return B_OK;
}

status_t RunToolDetached(const std::vector<std::string>& argv, const char* workingDirectory)
{
    std::string program;
    status_t status = Resolve(argv, &program);
    if (status == B_OK)
        status = CheckFolder(workingDirectory);
    if (status != B_OK)
        return status;
    // Everything the children use is prepared before fork: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<char*> pointers = ArgumentPointers(argv);
    const char* path = program.c_str();
    int pipeFds[2];
    pid_t child = ForkReporting(pipeFds, &status);
    if (child < 0)
        return status;
    if (child == 0) {
        // The middle process: a new session, then the program in a grandchild, so the
        // program is adopted by init and never waits as a zombie of ours.
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0)
            ReportAndExit(pipeFds[1], errno, 1);
        if (grandchild > 0)
            _exit(0);
        ResetChild(kNullAll);
        if (workingDirectory != nullptr && chdir(workingDirectory) != 0)
            ReportAndExit(pipeFds[1], errno, 127);
        execve(path, pointers.data(), environ);
        ReportAndExit(pipeFds[1], errno, 127);
    }
    int childStatus = 0;
    Reap(child, &childStatus);
    int reported = 0;
    if (ReadReport(pipeFds[0], &reported))
        return StartError(reported);
    return B_OK;
}

namespace
{

// What the middle process of an opener reports: the program could not be started (value:
// errno), ended (value: its exit status) or still runs after the time given.
struct OpenerReport {
    int kind;
    int value;
};
constexpr int kOpenerFailed = 0;
constexpr int kOpenerEnded = 1;
constexpr int kOpenerRunning = 2;
// How long an opener may take before it counts as busy showing what it was given.
constexpr int kOpenerWaitMs = 3000;

// The middle process of an opener: reports whether the program it started ends within
// waitMs (and how) or still runs, then ends. Async-signal-safe.
[[noreturn]] void WatchOpener(pid_t program, int waitMs, int fd)
{
    const struct timespec step = {0, 50 * 1000 * 1000};
    for (int waited = 0; waited < waitMs; waited += 50) {
        int programStatus = 0;
        if (waitpid(program, &programStatus, WNOHANG) == program) {
            const int code = WIFEXITED(programStatus) ? WEXITSTATUS(programStatus) : 128;
            ReportAndExit(fd, OpenerReport{kOpenerEnded, code}, 0);
        }
        nanosleep(&step, nullptr);
    }
    ReportAndExit(fd, OpenerReport{kOpenerRunning, 0}, 0);
}

// Starts argv detached (its own session, adopted by init) and waits up to waitMs for it
// to end: B_OK with *exitStatus its status, or -1 when it still runs (it then stays).
status_t RunOpener(const std::vector<std::string>& argv, int waitMs, int* exitStatus)
{
    std::string program;
    status_t status = Resolve(argv, &program);
    if (status != B_OK)
        return status;
    std::vector<char*> pointers = ArgumentPointers(argv);
    const char* path = program.c_str();
    int pipeFds[2];
    pid_t child = ForkReporting(pipeFds, &status);
    if (child < 0)
        return status;
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0)
            ReportAndExit(pipeFds[1], OpenerReport{kOpenerFailed, errno}, 1);
        if (grandchild > 0)
            WatchOpener(grandchild, waitMs, pipeFds[1]);
        ResetChild(kNullAll);
        execve(path, pointers.data(), environ);
        ReportAndExit(pipeFds[1], OpenerReport{kOpenerFailed, errno}, 127);
    }
    int childStatus = 0;
    Reap(child, &childStatus);
    OpenerReport report{kOpenerFailed, EIO};
    if (!ReadReport(pipeFds[0], &report))
        return B_ERROR;
    if (report.kind == kOpenerFailed)
        return StartError(report.value);
    *exitStatus = report.kind == kOpenerEnded ? report.value : -1;
    return B_OK;
}

// path as a file URI, every byte but the unreserved ones and '/' percent-encoded.
std::string FileUri(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("/-._~", c) != nullptr) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

// Asks the desktop's file manager over the session bus to show the folder (or the item
// in its folder); waits for the answer, so a missing service counts as a failure.
status_t ShowInFileManager(const std::string& path, bool folder)
{
    const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || bus[0] == '\0')
        return B_ENTRY_NOT_FOUND;
    std::string method = folder ? "ShowFolders" : "ShowItems";
    std::string uri = FileUri(path);
    std::vector<std::vector<std::string>> attempts = {
        {"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
         "--dest=org.freedesktop.FileManager1", "--type=method_call",
         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1." + method,
         "array:string:" + uri, "string:"},
        {"gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
         "--object-path", "/org/freedesktop/FileManager1", "--method",
         "org.freedesktop.FileManager1." + method, "['" + uri + "']", "''"},
    };
    status_t result = B_ENTRY_NOT_FOUND;
    for (const auto& argv : attempts) {
        int exitStatus = 0;
        status_t status =
            RunTool(argv, nullptr, &exitStatus, kToolDiscardOutput | kToolDiscardErrors);
        if (status == B_OK && exitStatus == 0)
            return B_OK;
        if (status != B_ENTRY_NOT_FOUND)
            result = B_ERROR;
    }
    return result;
}

} // namespace

status_t OpenWithDesktop(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    struct stat st;
    if (stat(path, &st) != 0)
        return B_ENTRY_NOT_FOUND;
    // An absolute path never reads as an option, whatever its leaf begins with.
    std::string target = path;
    char folder[PATH_MAX];
    if (target[0] != '/' && getcwd(folder, sizeof folder) != nullptr)
        target = std::string(folder) + "/" + target;
    // The desktop's own opener, GLib's, then the file manager itself: the first that
    // takes the request (ends with status 0, or is still busy showing it after a few
    // seconds) is the one; an opener that fails hands on to the next.
    status_t result = B_ENTRY_NOT_FOUND;
    for (const std::vector<std::string>& opener :
         {std::vector<std::string>{"xdg-open", target},
          std::vector<std::string>{"gio", "open", target}}) {
        int exitStatus = 0;
        status_t status = RunOpener(opener, kOpenerWaitMs, &exitStatus);
        if (status == B_OK && exitStatus <= 0)
            return B_OK;
        if (status != B_ENTRY_NOT_FOUND)
            result = B_ERROR;
    }
    if (ShowInFileManager(target, S_ISDIR(st.st_mode)) == B_OK)
        return B_OK;
    return result;
}
