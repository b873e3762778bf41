// The installer's application as a user starts it: its version record, the "-help"
// option without a file, and the window it opens.

#include "AppFileInfo.h"
#include "LibFileInfo.h"
#include "LibSetAppVersion.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Tests of the built installer stub found under the build folder. One test reads its version
// record through BAppFileInfo and LibGetAppVersion. One checks that LibSetAppVersion leaves an
// unchanged file's modification time alone and rewrites a differing record. One spawns the stub
// with "-help" and reads its stderr from a scratch file. Every test skips when CTest has not named
// the build folder, and the spawned one also skips without DISPLAY.
extern char** environ;
namespace fs = std::filesystem;

namespace
{

// Each call builds a new string, so a c_str() taken from it is valid only until the end of that
// statement.
std::string Stub()
{
    return scratch::BuildDir() + "/src/app/velquor";
}

} // namespace

TEST(InstallApp, TheBuiltStubCarriesVersionOnePointOne)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    BAppFileInfo info;
    ASSERT_EQ(info.SetTo(Stub().c_str()), B_OK);
    version_info version;
    ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.middle, 1u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.variety, uint32(B_FINAL_VERSION));
    EXPECT_STREQ(version.short_info, "Installer");
    EXPECT_STREQ(version.long_info, "Install BeOS applications");
    EXPECT_STREQ(LibGetAppVersion(Stub().c_str()).String(), "1.1.0");
}

TEST(InstallApp, TheVersionRecordIsWrittenOnlyWhenItDiffers)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    scratch::Dir work("version");
    std::string copy = work / "Setup";
    fs::copy_file(Stub(), copy);
    auto before = fs::last_write_time(copy);
    // The copy already carries InstallerVersion, so an unchanged last_write_time shows nothing was
    // written.
    EXPECT_EQ(LibSetAppVersion(InstallerVersion(), copy.c_str()), B_OK);
    EXPECT_EQ(fs::last_write_time(copy), before);

    version_info older = InstallerVersion();
    // Zeroing middle turns 1.1.0 into 1.0.0, a differing record that must be written; the next
    // write restores 1.1.0.
    older.middle = 0;
    EXPECT_EQ(LibSetAppVersion(older, copy.c_str()), B_OK);
    EXPECT_STREQ(LibGetAppVersion(copy.c_str()).String(), "1.0.0");
    EXPECT_EQ(LibSetAppVersion(InstallerVersion(), copy.c_str()), B_OK);
    EXPECT_STREQ(LibGetAppVersion(copy.c_str()).String(), "1.1.0");
}

TEST(InstallApp, HelpWithoutAFileSaysSoAndOpensTheWindowAnyway)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    scratch::Dir work("help");
    std::string errPath = work / "err";
    const char* argv[] = {Stub().c_str(), "-help", nullptr};
    std::string program = Stub();
    // argv[0] now points into program, which outlives the spawn, in place of the temporary from
    // Stub() in the initializer.
    argv[0] = program.c_str();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 in the child is opened on errPath, truncated, so the stub's error line lands
    // where the loop below reads it.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The stub has no configuration: after the line it shows its error alert and waits.
    bool said = false;
    // Up to 200 polls 50 ms apart, about 10 seconds, before giving up.
    for (int i = 0; i < 200 && !said; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        said = scratch::ReadFile(errPath).find("Help file requred\n") != std::string::npos;
    }
    int status = 0;
    // With WNOHANG, 0 means the child is still running; a pid here would mean it already exited.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the installer ended instead of running";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(said) << scratch::ReadFile(errPath);
    EXPECT_NE(scratch::ReadFile(errPath).find("Does not have resource 2002"), std::string::npos);
    // Opening the window registers nothing in the user's MIME database.
    EXPECT_FALSE(fs::exists(scratch::Home() + "/.local/share/velquor/mime/text/x-velq"));
}
