/*
 * Tests the whole-file helpers in a scratch folder: plain write, atomic replacement with a file
 * mode, bounded read, and the status for a missing file. SystemFaults holds a table of armed
 * faults that make a named system call fail with a chosen errno for paths matching a given name.
 * SystemFailure remembers the last failing call, so Describe can turn a status into a message
 * naming the call, the path and the reason. Tests that arm faults hold a FaultScope so the table
 * is emptied even when an assertion returns early.
 */
#include "WholeFile.h"
#include "Scratch.h"
#include "SystemCalls.h"
#include "SystemFailure.h"
#include "SystemFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace
{

// Empties the fault table however a test ends.
struct FaultScope {
    // The destructor runs on every exit from the test body, including a failed ASSERT that returns
    // early, so no later test inherits armed faults.
    ~FaultScope() { SystemFaults::Clear(); }
};

} // namespace

TEST(WholeFile, WritesReadsAndReplacesWholeFiles)
{
    scratch::Dir dir("whole");
    const std::string path = dir / "profile";
    // Write creates the file first, so WriteAtomically below has an existing file to replace.
    ASSERT_EQ(WholeFile::Write(path, "first\n"), B_OK);
    ASSERT_EQ(WholeFile::WriteAtomically(path, "second\n", 0600), B_OK);
    std::string text;
    ASSERT_EQ(WholeFile::Read(path, &text), B_OK);
    EXPECT_EQ(text, "second\n");
    struct stat st;
    ASSERT_EQ(SystemCalls::GetStat(path.c_str(), &st), B_OK);
    // The mode is masked to its permission bits, so only the 0600 passed to WriteAtomically is
    // compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The 3-byte limit is below the 7 bytes of "second\n", so Read refuses with B_BAD_DATA and
    // leaves text untouched.
    EXPECT_EQ(WholeFile::Read(path, &text, 3), B_BAD_DATA);
    EXPECT_EQ(text, "second\n");
    std::vector<std::string> names;
    // A lone "profile" shows that the atomic replacement left no temporary file beside it.
    ASSERT_EQ(SystemCalls::ListFolder(dir.Path().c_str(), &names), B_OK);
    EXPECT_EQ(names, std::vector<std::string>{"profile"});
    EXPECT_EQ(WholeFile::Read(dir / "missing", &text), B_ENTRY_NOT_FOUND);
}

// A call the table fails reaches the user as the call, the path and the reason.
TEST(WholeFile, InjectedFailuresReachTheUserWithTheCallAndThePath)
{
    FaultScope scope;
    scratch::Dir dir("faults");
    const std::string path = dir / ".profile";
    ASSERT_EQ(WholeFile::Write(path, "old\n"), B_OK);
    struct Case {
        const char* call;
        int error;
        std::function<status_t()> run;
        std::string message;
    };
    std::string text, afterRename;
    // Reading right after the failed replacement records what the file held at that moment; it is
    // checked after the loop.
    auto replace = [&] {
        status_t status = WholeFile::WriteAtomically(path, "new\n");
        WholeFile::Read(path, &afterRename);
        return status;
    };
    // The rename message is compared only up to the folder part of the path, which is path minus
    // the 8 characters of ".profile", because only that prefix is fixed for the renamed file.
    const Case cases[] = {
        {"rename", EIO, replace, "could not rename '" + path.substr(0, path.size() - 8)},
        {"write", ENOSPC, [&] { return WholeFile::Write(path, "new\n"); },
         "could not write '" + path + "': no space left on the volume"},
        {"read", EIO, [&] { return WholeFile::Read(path, &text); },
         "could not read '" + path + "': input/output error"},
        {"open", EACCES, [&] { return WholeFile::Read(path, &text); },
         "could not open '" + path + "': permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clearing both the table and the remembered failure before each case keeps one case's
        // fault or last call out of the next.
        SystemFaults::Clear();
        SystemFailure::Forget();
        SystemFaults::Fail(c.call, c.error, ".profile");
        const status_t status = c.run();
        // StatusFromErrno maps the injected errno to the returned status; for example, ENOSPC
        // becomes B_DEVICE_FULL, as the last test shows.
        EXPECT_EQ(status, StatusFromErrno(c.error));
        // rfind with position 0 returning 0 means the description starts with the expected
        // message; the full text is printed on failure.
        EXPECT_EQ(SystemFailure::Describe(status).rfind(c.message, 0), 0u)
            << SystemFailure::Describe(status);
        EXPECT_EQ(SystemFailure::LastCall(), c.call);
    }
    SystemFaults::Clear();
    // The failed atomic replacement left the old file whole and no temporary beside it.
    EXPECT_EQ(afterRename, "old\n");
    std::vector<std::string> names;
    ASSERT_EQ(SystemCalls::ListFolder(dir.Path().c_str(), &names), B_OK);
    EXPECT_EQ(names.size(), 1u);
}

TEST(WholeFile, FaultsMatchOnlyTheirPathAndLetTheirPassesThrough)
{
    FaultScope scope;
    scratch::Dir dir("passes");
    // The final argument 1 lets one matching call through before the fault applies, so the first
    // write to "target" succeeds and the second fails; "other" never matches.
    SystemFaults::Fail("open", ENOSPC, "target", 1);
    EXPECT_EQ(WholeFile::Write(dir / "other", "x"), B_OK);
    EXPECT_EQ(WholeFile::Write(dir / "target", "x"), B_OK);
    EXPECT_EQ(WholeFile::Write(dir / "target", "x"), B_DEVICE_FULL);
    SystemFaults::Clear();
    EXPECT_EQ(WholeFile::Write(dir / "target", "x"), B_OK);
    // After Clear, Describe given a path still names the remembered "open" call; after Forget it
    // falls back to "use", and without a path it gives only the reason.
    EXPECT_EQ(SystemFailure::Describe(B_DEVICE_FULL, dir / "target"),
              "could not open '" + dir / "target" + "': no space left on the volume");
    SystemFailure::Forget();
    EXPECT_EQ(SystemFailure::Describe(B_DEVICE_FULL, "/x"),
              "could not use '/x': no space left on the volume");
    EXPECT_EQ(SystemFailure::Describe(B_DEVICE_FULL), "no space left on the volume");
}
