/*
 * Answers questions about the running process: its executable, id, user names, terminal, current
 * folder and command line, and whether another process runs. RememberProgramName resolves argv[0]
 * once into a file-scope path. GetExecutablePath falls back on that path when /proc/self/exe
 * cannot be read. A non-empty override set by SetExecutablePathOverride takes precedence over
 * both. Neither file-scope string is guarded by a lock, so both are set before other threads read
 * them.
 */
#include "ProcessFacts.h"
#include "Environment.h"
#include "SystemCalls.h"
#include "WholeFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace
{
// When non-empty, GetExecutablePath returns this before it looks at /proc.
std::string sExecutableOverride;
// argv[0] as RememberProgramName resolved it; empty when it could not be resolved.
std::string sProgramPath;

// The absolute path of an existing file, links resolved; empty when there is none.
std::string Resolved(const std::string& path)
{
    std::string resolved;
    if (SystemCalls::RealPath(path.c_str(), &resolved) != B_OK)
        return std::string();
    struct stat facts;
    // A folder or device that happens to carry the program's name is rejected; only a regular file
    // counts.
    if (SystemCalls::GetStat(resolved.c_str(), &facts) != B_OK || !S_ISREG(facts.st_mode))
        return std::string();
    return resolved;
}
} // namespace

void RememberProgramName(const char* argv0)
{
    // Cleared first, so a failed lookup never leaves behind the path from an earlier call.
    sProgramPath.clear();
    if (argv0 == nullptr || argv0[0] == '\0')
        return;
    const std::string name = argv0;
    // A name with a slash, such as "./setup" or "bin/setup", is taken relative to the current
    // folder and never searched on PATH.
    if (name.find('/') != std::string::npos) {
        sProgramPath = Resolved(name);
        return;
    }
    std::string folders = Environment::Value("PATH");
    // An unset or empty PATH falls back to a fixed list of common folders.
    if (folders.empty())
        folders = "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty folder. For "/usr/bin:" (size 9) the loop
    // visits "/usr/bin", then "" at start 9, and ends with start 10.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty PATH entry means the current folder, as the shell treats it.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            sProgramPath = Resolved(candidate);
            // A hit that does not resolve to a regular file is passed over, and the search goes on
            // through the remaining folders.
            if (!sProgramPath.empty())
                return;
        }
    }
}

void SetExecutablePathOverride(const std::string& path)
{
    sExecutableOverride = path;
}

status_t GetExecutablePath(std::string* path)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (!sExecutableOverride.empty()) {
        *path = sExecutableOverride;
        return B_OK;
    }
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length < 0) {
        const status_t status = StatusFromErrno(errno);
        // Without /proc (a minimal container), the name the program was started by.
        if (!sProgramPath.empty()) {
            *path = sProgramPath;
            return B_OK;
        }
        return status;
    }
    // readlink does not say when it truncated. A result filling all PATH_MAX bytes it was offered
    // is therefore reported as too long rather than returned cut short.
    if (size_t(length) >= buffer.size() - 1)
        return B_NAME_TOO_LONG;
    // readlink does not terminate the text, so the returned length bounds the copy.
    path->assign(buffer.data(), size_t(length));
    return B_OK;
}

bool IsSuperUser()
{
    return geteuid() == 0;
}

int32 CurrentProcessId()
{
    return int32(getpid());
}

bool IsProcessRunning(int32 id)
{
    // Zero and negative ids are refused, because kill would then address a process group or every
    // process rather than one process.
    if (id <= 0)
        return false;
    // A process of another user still runs although it may not be signalled.
    return kill(pid_t(id), 0) == 0 || errno == EPERM;
}

bool StandardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

FILE* TakeStandardOutput()
{
    // Flushed first, so text already buffered for standard output reaches its old target and not
    // standard error.
    fflush(stdout);
    // The copy takes the lowest free number from 3 up, so it never lands on 0, 1 or 2. It is
    // closed in children across exec.
    int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (kept < 0)
        return nullptr;
    FILE* stream = fdopen(kept, "w");
    if (stream == nullptr) {
        close(kept);
        return nullptr;
    }
    // Descriptor 1 is repointed only after the stream exists. On failure, fclose also closes the
    // kept copy, leaving standard output as it was.
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

std::string LoginName()
{
    // Zero-filled and one byte longer than LOGIN_NAME_MAX, so the name stays terminated.
    char name[LOGIN_NAME_MAX + 1] = {};
    if (getlogin_r(name, sizeof(name)) != 0)
        return std::string();
    return std::string(name);
}

std::string PasswordName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when no size is known. That, or a hint of 1 MiB or more, falls back to
    // 16384 bytes.
    std::vector<char> buffer(size > 0 && size < 1024 * 1024 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with found null when the user has no entry; both that and an error give
    // an empty name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr)
        return std::string();
    return std::string(found->pw_name);
}

status_t SetCurrentDirectory(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    return chdir(path) == 0 ? B_OK : StatusFromErrno(errno);
}

std::vector<std::string> ProcessCommandLine()
{
    std::string all;
    WholeFile::Read("/proc/self/cmdline", &all);
    std::vector<std::string> args;
    size_t start = 0;
    // The kernel ends every argument with a NUL. Because the loop stops at the end of the text,
    // the final NUL adds no empty argument, while an empty argument in the middle is kept:
    // "a\0\0b\0" gives "a", "", "b".
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}
