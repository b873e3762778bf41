/*
 * Tests RunTool, RunToolDetached, FindExecutable and OpenWithDesktop by running small shell
 * scripts written into scratch folders, then reading back the files those scripts leave. The tests
 * cover arguments passed word for word without a shell, a working directory set only in the child,
 * exit statuses and start failures, and a child that leads its own session and process group with
 * no terminal and empty input. They also cover stop requests made through StopContext and a tool
 * that dies when the process waiting for it is killed.
 */
#include "Process.h"
#include "Directory.h"
#include "Scratch.h"
#include "StopContext.h"

#include <chrono>
#include <gtest/gtest.h>
#include <csignal>
#include <sstream>
#include <sys/wait.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// A tool that writes its working directory and then each argument, NUL-terminated, to
// the file named by its first argument.
std::string EchoTool(const scratch::Dir& dir)
{
    std::string path = dir / "echo-args";
    // pwd ends its output with a newline before the first NUL, so the first part read back is the
    // folder followed by "\n".
    scratch::WriteFile(path, "#!/bin/sh\nout=\"$1\"; shift\n{ pwd; printf '\\0'; "
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

// Expects every part to end in a NUL, as EchoTool writes them. An empty argument survives:
// "a\0\0b\0" gives start 0 → "a", start 2 → "", start 3 → "b", and the loop stops at start 5.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

TEST(Process, HostileArgumentsPassThroughUnchangedAndRunNothingElse)
{
    scratch::Dir dir;
    std::string marker = dir / "marker";
    // A shell would split, unquote, expand or glob each of these strings, or run the touch inside
    // it. The list also holds option-like words, multi-byte UTF-8 and an empty string.
    const std::vector<std::string> hostile = {
        "two words",
        "\"quoted\" and 'single'",
        "$HOME ${PATH} $(touch " + marker + ")",
        "`touch " + marker + "`",
        "back\\slash\\\\",
        "line\nbreak",
        "-rf",
        "--help",
        "; touch " + marker + " #",
        "| touch " + marker,
        "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC",
        "*",
        "",
    };
    std::vector<std::string> argv = {EchoTool(dir), dir / "out"};
    argv.insert(argv.end(), hostile.begin(), hostile.end());
    int status = -1;
    ASSERT_EQ(RunTool(argv, nullptr, &status), B_OK);
    EXPECT_EQ(status, 0);
    std::vector<std::string> seen = Split(scratch::ReadFile(dir / "out"));
    ASSERT_EQ(seen.size(), hostile.size() + 1); // the working directory comes first
    seen.erase(seen.begin());
    EXPECT_EQ(seen, hostile);
    // No marker file means that no command substitution or separator inside the arguments was run.
    EXPECT_FALSE(scratch::Exists(marker));
}

TEST(Process, WorkingDirectoryIsSetInTheChildOnly)
{
    scratch::Dir dir;
    ASSERT_EQ(create_directory((dir / "work dir").c_str(), 0755), B_OK);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    int status = -1;
    ASSERT_EQ(RunTool({EchoTool(dir), dir / "out"}, (dir / "work dir").c_str(), &status), B_OK);
    char resolved[4096];
    // The child's pwd is compared with the fully resolved path, not with the path as spelled here.
    ASSERT_NE(realpath((dir / "work dir").c_str(), resolved), nullptr);
    EXPECT_EQ(Split(scratch::ReadFile(dir / "out"))[0], std::string(resolved) + "\n");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    // The test process keeps its own working directory; only the child changed folder.
    EXPECT_STREQ(before, after);
    // A working folder that does not exist is reported as a failure to start, not as a child exit
    // status.
    EXPECT_EQ(RunTool({EchoTool(dir), dir / "out"}, (dir / "none").c_str(), &status),
              B_ENTRY_NOT_FOUND);
}

TEST(Process, ExitStatusAndFailuresAreReported)
{
    scratch::Dir dir;
    int status = -1;
    ASSERT_EQ(RunTool({"/bin/sh", "-c", "exit 3"}, nullptr, &status), B_OK);
    EXPECT_EQ(status, 3);
    // A child killed by signal 9 is reported as 128 + 9 = 137, the shell convention.
    ASSERT_EQ(RunTool({"sh", "-c", "kill -9 $$"}, nullptr, &status), B_OK);
    EXPECT_EQ(status, 128 + 9);
    ASSERT_EQ(RunTool({"sh", "-c", "read line; exit $?"}, nullptr, &status), B_OK);
    EXPECT_NE(status, 0); // standard input is empty
    // A missing tool fails with the same status whether it is named by path or looked up in PATH.
    EXPECT_EQ(RunTool({dir / "missing-tool"}, nullptr, &status), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(RunTool({"no-such-tool-anywhere"}, nullptr, &status), B_ENTRY_NOT_FOUND);
    ASSERT_TRUE(scratch::WriteFile(dir / "plain", "#!/bin/sh\n"));
    chmod((dir / "plain").c_str(), 0644);
    // The file exists but lacks the execute bit, so it is refused rather than not found.
    EXPECT_EQ(RunTool({dir / "plain"}, nullptr, &status), B_PERMISSION_DENIED);
    // Both an empty argument list and an argument with an embedded NUL (the 9-byte "/bin/sh\0x")
    // are rejected before anything starts.
    EXPECT_EQ(RunTool({}, nullptr, &status), B_BAD_VALUE);
    EXPECT_EQ(RunTool({std::string("/bin/sh\0x", 9)}, nullptr, &status), B_BAD_VALUE);
}

TEST(Process, ChildRunsInItsOwnProcessGroup)
{
    scratch::Dir dir;
    int status = -1;
    // tr strips the padding that ps puts in front of the group id.
    std::string command = "ps -o pgid= -p $$ | tr -d ' ' > '" + dir / "group" + "'";
    ASSERT_EQ(
        RunTool({"/bin/sh", "-c", "echo $$ > '" + dir / "pid" + "'; " + command}, nullptr, &status),
        B_OK);
    std::string pid = scratch::ReadFile(dir / "pid");
    std::string group = scratch::ReadFile(dir / "group");
    // The redirection creates the file even when ps fails, so an empty file means ps produced
    // nothing.
    if (group.empty())
        GTEST_SKIP() << "ps is not available";
    // A group id equal to the shell's pid means the child leads its own group, and it differs from
    // the test's group.
    EXPECT_EQ(group, pid);
    EXPECT_NE(std::stol(group), long(getpgrp()));
}

TEST(Process, StopRequestKillsTheWaitingChildAtOnce)
{
    StopContext context;
    bool stopped = false;
    status_t result = B_OK;
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        StopContext::SetCurrent(&context);
        try {
            int status = 0;
            result = RunTool({"sleep", "30"}, nullptr, &status);
        } catch (const WorkerStopped&) {
            stopped = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    // Gives the worker time to start sleep and block in RunTool before the stop is requested.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    context.RequestStop();
    worker.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(stopped);
    EXPECT_LT(seconds, 10.0); // far below the child's 30 seconds
}

// A stop that was requested before the call makes RunTool throw, and the missing output file shows
// that the tool never ran.
TEST(Process, StoppedWorkerStartsNoTool)
{
    scratch::Dir dir;
    StopContext context;
    context.RequestStop();
    StopContext::SetCurrent(&context);
    int status = 0;
    EXPECT_THROW(RunTool({EchoTool(dir), dir / "out"}, nullptr, &status), WorkerStopped);
    // Cleared so that later code does not see the stopped context.
    StopContext::SetCurrent(nullptr);
    EXPECT_FALSE(scratch::Exists(dir / "out"));
}

TEST(Process, DetachedToolRunsOnWithoutBeingWaitedFor)
{
    scratch::Dir dir;
    std::string script = dir / "late";
    ASSERT_TRUE(scratch::WriteFile(script, "#!/bin/sh\nsleep 0.3\necho done > \"$1\"\n"));
    chmod(script.c_str(), 0755);
    ASSERT_EQ(RunToolDetached({script, dir / "out"}, dir.Path().c_str()), B_OK);
    // The script sleeps 0.3 s before writing, so the file is still absent right after
    // RunToolDetached returns.
    EXPECT_FALSE(scratch::Exists(dir / "out")); // not waited for
    // Polls for up to 200 × 50 ms = 10 s.
    for (int i = 0; i < 200 && !scratch::Exists(dir / "out"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The redirection creates the file before echo writes to it, so the test waits a little longer
    // before reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(scratch::ReadFile(dir / "out"), "done\n");
    // A missing tool is reported at start even though a detached tool is never waited for.
    EXPECT_EQ(RunToolDetached({dir / "missing"}, nullptr), B_ENTRY_NOT_FOUND);
}

TEST(Process, FindExecutableSearchesPath)
{
    std::string path;
    EXPECT_TRUE(FindExecutable("sh", &path));
    EXPECT_EQ(path[0], '/');
    EXPECT_FALSE(FindExecutable("no-such-tool-anywhere", &path));
}

TEST(Process, ChildHasNoTerminalAndReadsNothing)
{
    // Fields of /proc/<pid>/stat after the command name: state, ppid, pgrp, session, tty.
    scratch::Dir dir;
    int status = -1;
    ASSERT_EQ(RunTool({"/bin/sh", "-c",
                       "echo $$ > '" + dir / "pid" + "'; cut -d')' -f2 /proc/$$/stat > '" +
                           dir / "stat" + "'; read line; echo \"read:$?\" > '" + dir / "read" + "'"},
                      nullptr, &status),
              B_OK);
    EXPECT_EQ(status, 0);
    long pid = std::stol(scratch::ReadFile(dir / "pid"));
    std::istringstream fields(scratch::ReadFile(dir / "stat"));
    std::string state;
    long parent = 0, group = 0, session = 0, tty = -1;
    // tty starts at -1 so that a failed parse cannot pass as the 0 meaning no terminal.
    fields >> state >> parent >> group >> session >> tty;
    EXPECT_EQ(session, pid) << "the tool leads a session of its own";
    EXPECT_EQ(group, pid);
    EXPECT_EQ(tty, 0) << "the tool has no controlling terminal";
    // Standard input is /dev/null: a read ends at once instead of waiting for a user.
    EXPECT_EQ(scratch::ReadFile(dir / "read"), "read:1\n");
}

TEST(Process, ToolThatWouldAskTheTerminalCannotStopTheWait)
{
    // Opening the terminal fails without a controlling terminal, so nothing can stop the
    // tool on a terminal read (state T) and leave the installer waiting forever.
    scratch::Dir dir;
    int status = -1;
    ASSERT_EQ(RunTool({"/bin/sh", "-c", "exec 3</dev/tty"}, nullptr, &status,
                      kToolDiscardErrors),
              B_OK);
    // Without a controlling terminal, exec 3</dev/tty fails and the shell exits nonzero.
    EXPECT_NE(status, 0);
}

TEST(Process, ToolDiesWithAKilledInstaller)
{
    scratch::Dir dir;
    std::string pidFile = dir / "pid";
    pid_t installer = fork();
    ASSERT_GE(installer, 0);
    if (installer == 0) {
        int status = 0;
        // The pid is written under a temporary name and then renamed, so the parent never reads a
        // half-written file; exec keeps the same pid for sleep.
        RunTool({"/bin/sh", "-c", "echo $$ > '" + pidFile + ".new'; mv '" + pidFile + ".new' '" +
                                      pidFile + "'; exec sleep 30"},
                nullptr, &status);
        _exit(0);
    }
    std::string text;
    // Waits up to 500 × 10 ms = 5 s for the pid file.
    for (int attempt = 0; attempt < 500 && text.empty(); attempt++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = scratch::ReadFile(pidFile);
    }
    // SIGKILL gives the forked process no chance to run handlers or to stop its child itself.
    kill(installer, SIGKILL);
    waitpid(installer, nullptr, 0);
    ASSERT_FALSE(text.empty());
    std::string stat = "/proc/" + std::to_string(std::stol(text)) + "/stat";
    // Gone, or a zombie waiting for whoever adopted it.
    bool ended = false;
    for (int attempt = 0; attempt < 500 && !ended; attempt++) {
        std::string line = scratch::ReadFile(stat);
        size_t close = line.rfind(')');
        // The state letter sits two characters after the last ')' (past ") "). rfind is used
        // because a command name may itself contain ')'. An empty read means the process is gone.
        ended = line.empty() || (close != std::string::npos && line.substr(close + 2, 1) == "Z");
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the tool outlived the installer";
}

TEST(Process, FailingOpenersHandOnAndOnlyOneThatTakesThePathCounts)
{
    scratch::Dir tools("openers");
    scratch::Dir target("opened");
    const std::string log = tools / "log";
    const char* savedPath = getenv("PATH");
    const std::string path = savedPath != nullptr ? savedPath : "";
    const char* savedBus = getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string bus = savedBus != nullptr ? savedBus : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("PATH", (tools.Path() + ":/bin:/usr/bin").c_str(), 1);
    // Each case gives the exit status of each fake opener, whether OpenWithDesktop should succeed,
    // and the log of the openers that ran, in order.
    struct Case {
        int xdgOpen; // exit status of each opener
        int gio;
        bool shown;
        const char* ran;
    };
    // When xdg-open fails, gio is tried next; the call succeeds as soon as one opener exits with
    // 0, and no later opener runs.
    const Case cases[] = {{3, 2, false, "xdg-open gio "}, {3, 0, true, "xdg-open gio "},
                          {0, 2, true, "xdg-open "}};
    for (const Case& one : cases) {
        for (auto [name, status] : {std::pair<const char*, int>{"xdg-open", one.xdgOpen},
                                    std::pair<const char*, int>{"gio", one.gio}}) {
            // Each fake opener appends its name and a space to the log, then exits with the status
            // its case gives.
            ASSERT_TRUE(scratch::WriteFile(tools / name, "#!/bin/sh\nprintf '%s ' " +
                                                             std::string(name) + " >> '" + log +
                                                             "'\nexit " + std::to_string(status) +
                                                             "\n"));
            chmod((tools / name).c_str(), 0755);
        }
        // Removing the log lets each case record only the openers it ran.
        std::remove(log.c_str());
        EXPECT_EQ(OpenWithDesktop(target.Path().c_str()) == B_OK, one.shown) << one.ran;
        EXPECT_EQ(scratch::ReadFile(log), one.ran);
    }
    setenv("PATH", path.c_str(), 1);
    if (savedBus != nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
}
