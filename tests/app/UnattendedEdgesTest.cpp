// Runs at the edges of the machine: a destination that fills up, an unusable temporary
// folder, kills while a menu entry is made, a read-only installer. The user's files stay
// as they were, and nothing is left outside the installation's own folders.

#include "../lib/TestMount.h"
#include "ConfigurationLoader.h"
#include "InstallConfig.h"
#include "InstallerFixture.h"
#include "ProcessFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>

namespace fs = std::filesystem;
using namespace installers;

namespace
{

// The names of the entry's extended attributes (a link as itself).
std::string AttributeNames(const std::string& path)
{
    char names[4096];
    ssize_t size = llistxattr(path.c_str(), names, sizeof(names));
    std::string text;
    for (ssize_t at = 0; at < size; at += ssize_t(strlen(names + at)) + 1)
        text += std::string(names + at) + " ";
    return text;
}

class UnattendedEdgesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (scratch::BuildDir().empty())
            GTEST_SKIP() << "run under CTest, which names the build folder";
        fHome = scratch::Home();
        const char* temp = getenv("TMPDIR");
        fSavedTemp = temp != nullptr ? temp : "";
        setenv("TMPDIR", fTemp.Path().c_str(), 1);
    }

    void TearDown() override
    {
        if (!fSavedTemp.empty())
            setenv("TMPDIR", fSavedTemp.c_str(), 1);
        for (const char* path : {".config/boot", ".config/autostart", ".profile",
                                 ".local/share/applications", ".local/share/icons"})
            fs::remove_all(fHome + "/" + path);
    }

    // A package with a program linked into link and sections for both login scripts.
    std::string BuildPackage(const std::string& name, const char* link = "User Deskbar")
    {
        scratch::WriteFile(fSources / "Tool", "#!/bin/sh\necho tool\n");
        fs::permissions(fSources / "Tool", fs::perms::owner_all);
        Package package(fWork.Path());
        package.SetDeinstaller(scratch::BuildDir() + "/tools/unvelquor/Unvelquor");
        BMessage& config = package.Config();
        config.AddBool(config::kEditBootscript, true);
        config.AddString(config::kEditBootscriptTag, "SAMPLE");
        config.AddString(config::kEditBootscriptContents, "echo sample");
        config.AddBool(config::kEditSetupEnv, true);
        config.AddString(config::kEditSetupEnvTag, "SAMPLE");
        config.AddString(config::kEditSetupEnvContents, "export SAMPLE=1");
        package.AddItem(fSources / "Tool", Meta("False", "User Selected", link));
        return package.Build(name);
    }

    std::vector<std::string> Install(const std::string& installer, const std::string& destination,
                                     const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{installer, "--unattended", "--destination", destination};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::string fHome;
    scratch::Dir fSources{"edge-sources"};
    scratch::Dir fWork{"edge-work"};
    scratch::Dir fTemp{"edge-temp"};
    std::string fSavedTemp;
};

} // namespace

// The first sweep mounts a tmpfs that allows only `inodes` entries and tries 2 to 40 in turn, so
// each smaller count makes the run fail at a later step. Each failed run, undone, must leave the
// three login scripts exactly as written.
TEST_F(UnattendedEdgesTest, UndoAfterAFullDestinationOrAStopLeavesTheLoginScriptsByteForByte)
{
    std::string installer = BuildPackage("ScriptInstaller");
    const std::map<std::string, std::string> scripts{
        {fHome + "/.config/boot/UserBootscript", "echo booting"},
        {fHome + "/.config/boot/UserSetupEnvironment", "export MINE=1\r\n# no end"},
        {fHome + "/.profile", "# my profile\nPATH=$PATH:~/bin"},
    };
    // The destination runs out of entries at every step of the run in turn: whatever the
    // run could do, undoing it leaves every login script as it was.
    int filled = 0;
    // The sweep ends at the first count at which the install succeeds. `filled` counts the failing
    // runs before it, and the EXPECT_GT after the loop makes sure at least one count was small
    // enough to fail, since otherwise the sweep checked nothing.
    for (int inodes = 2; inodes <= 40; inodes++) {
        TestMount volume("tmpfs", "size=8m,nr_inodes=" + std::to_string(inodes));
        SKIP_UNLESS_MOUNTED(volume);
        // The scripts are rewritten before every run, so each run starts from the same known text
        // even if an earlier undo altered them.
        for (const auto& [path, text] : scripts)
            ASSERT_TRUE(scratch::WriteFile(path, text));
        Outcome run = RunProgram(Install(installer, volume.Path(), {"--on-failure", "undo"}));
        if (run.status == 0)
            break;
        for (const auto& [path, text] : scripts)
            EXPECT_EQ(scratch::ReadFile(path), text) << inodes << " entries: " << path << "\n"
                                                     << run.out << run.err;
        filled++;
        // After the undo, the product folder must not remain on the volume.
        EXPECT_FALSE(fs::exists(volume / "Sample")) << inodes << " entries";
    }
    EXPECT_GT(filled, 0);

    // Stopped after each record of its journal in turn, the run is undone: the same.
    scratch::Dir destination("edge-destination");
    // The journal is read as text. Its newline count is taken as the number of records the run has
    // written so far.
    const std::string journal = destination / "Sample/.velquor-journal";
    for (int records = 1; records <= 80; records++) {
        for (const auto& [path, text] : scripts)
            ASSERT_TRUE(scratch::WriteFile(path, text));
        // The variable is set only while the child is started and is removed at once, so only this
        // child inherits it and the installs in the next loop turns do not.
        setenv("VELQUOR_TEST_HOLD_AFTER_RECORDS", std::to_string(records).c_str(), 1);
        pid_t pid = Start(Install(installer, destination.Path(), {"--on-failure", "undo"}),
                          fWork / "out", fWork / "err");
        unsetenv("VELQUOR_TEST_HOLD_AFTER_RECORDS");
        int status = 0;
        bool ended = false;
        // The loop polls at most 2000 times 5 ms, about 10 s. It stops as soon as the child has
        // ended (waitpid with WNOHANG returns its pid) or the journal holds at least `records`
        // lines.
        for (int wait = 0; wait < 2000 && !ended; wait++) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::string lines = scratch::ReadFile(journal);
            if (std::count(lines.begin(), lines.end(), '\n') >= records)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A run that finished before reaching `records` records has fewer records than that, so
        // larger counts would not stop it either, and the sweep ends. The child was already reaped
        // by waitpid, so Finish is not called.
        if (ended)
            break;
        // SIGTERM stops the held run. Finish reaps it, and the stopped run must end with status
        // 130 and leave every script as it was.
        kill(pid, SIGTERM);
        Outcome stopped = Finish(pid, fWork / "out", fWork / "err");
        EXPECT_EQ(stopped.status, 130) << "after record " << records << ": " << stopped.err;
        for (const auto& [path, text] : scripts)
            EXPECT_EQ(scratch::ReadFile(path), text) << "after record " << records << ": " << path;
    }
}

// Four unusable TMPDIR values are tried: a missing folder, a regular file, a read-only tmpfs and a
// full tmpfs. With each one, the install must still succeed and place its deinstaller and menu
// entry as usual.
TEST_F(UnattendedEdgesTest, AnUnusableTemporaryFolderChangesNothingOfTheRun)
{
    std::string installer = BuildPackage("TempInstaller");
    TestMount readOnly("tmpfs", "size=64k");
    SKIP_UNLESS_MOUNTED(readOnly);
    // The tmpfs is remounted read-only after mounting, so the folder exists but refuses every
    // write.
    ASSERT_EQ(mount("tmpfs", readOnly.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    TestMount full("tmpfs", "size=16k");
    SKIP_UNLESS_MOUNTED(full);
    // Writing 64 KiB into a 16 KiB tmpfs fills it. The write's result is not checked, because the
    // volume is full either way.
    scratch::WriteFile(full / "filler", std::string(64 * 1024, 'f'));
    std::string aFile = fTemp / "a file";
    ASSERT_TRUE(scratch::WriteFile(aFile, "not a folder"));
    for (const std::string& temp : {fTemp / "missing", aFile, readOnly.Path(), full.Path()}) {
        // A fresh destination is made for each case, so one case's leftovers cannot make the next
        // one pass.
        scratch::Dir destination("edge-destination");
        setenv("TMPDIR", temp.c_str(), 1);
        Outcome run = RunProgram(Install(installer, destination.Path()));
        // TMPDIR points back at fTemp before the checks and the removal, so only the install
        // itself sees the unusable value.
        setenv("TMPDIR", fTemp.Path().c_str(), 1);
        EXPECT_EQ(run.status, 0) << temp << "\n" << run.out << run.err;
        EXPECT_TRUE(fs::exists(destination / "Sample/Sample 1.0 Deinstaller")) << temp;
        EXPECT_TRUE(fs::exists(fHome + "/.local/share/applications/velquor-sample-tool.desktop"))
            << temp;
        // The deinstaller removes the menu entry and script edits from the shared home. Without
        // this, the next case's existence checks could pass on this case's leftovers.
        Outcome removal =
            RunProgram({destination / "Sample/Sample 1.0 Deinstaller", "--unattended"});
        EXPECT_EQ(removal.status, 0) << temp << "\n" << removal.err;
    }
}

// Each turn kills the install after one more journal record, until a run completes on its own.
// After every kill, the temporary folder must be empty and a fresh install must succeed without
// leaving any `.velquor-entry` entry in the destination.
TEST_F(UnattendedEdgesTest, AKillWhileTheMenuEntryIsMadeLeavesNothingOutsideTheInstallation)
{
    std::string installer = BuildPackage("EntryInstaller");
    scratch::Dir destination("edge-destination");
    bool completed = false;
    for (int records = 1; records <= 60 && !completed; records++) {
        setenv("VELQUOR_TEST_KILL_AFTER_RECORDS", std::to_string(records).c_str(), 1);
        Outcome killed = RunProgram(Install(installer, destination.Path()));
        unsetenv("VELQUOR_TEST_KILL_AFTER_RECORDS");
        completed = killed.status == 0;
        if (!completed) {
            // A run that did not complete must have died of SIGKILL, which is status 128 + 9 = 137
            // on Linux. Any other status ends the test here.
            ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        }
        EXPECT_TRUE(fs::is_empty(fTemp.Path())) << "killed after record " << records;
        Outcome again = RunProgram(Install(installer, destination.Path()));
        ASSERT_EQ(again.status, 0) << again.err;
        for (const auto& entry : fs::recursive_directory_iterator(destination.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".velquor-entry", 0),
                      std::string::npos)
                << "killed after record " << records << ": " << entry.path();
        // Running the deinstaller returns the destination and home to their earlier state before
        // the next, longer run.
        ASSERT_EQ(
            RunProgram({destination / "Sample/Sample 1.0 Deinstaller", "--unattended"}).status, 0);
    }
    // Completion shows that 60 records were enough to reach a full run, so every record along the
    // way was tried.
    EXPECT_TRUE(completed);
}

// The link goes straight into the home folder, as `fHome/Tool`. The user's own entries there, and
// the edited setup script, must list no extended attribute after the install or after the removal.
TEST_F(UnattendedEdgesTest, LinkingAndEditingLeaveTheUsersEntriesWithoutNewAttributes)
{
    std::string installer = BuildPackage("LinkInstaller", "User");
    scratch::Dir destination("edge-destination");
    // The attribute store is cleared first, so the lock check at the end sees only this test's
    // records.
    const std::string store = scratch::Home() + "/.local/share/velquor/attributes";
    fs::remove_all(store);
    // The user's own entries in the folder the link goes into, and the script edited.
    const std::vector<std::string> mine{fHome, fHome + "/notes.txt", fHome + "/Projects",
                                        fHome + "/Projects/plan.txt",
                                        fHome + "/.config/boot/UserSetupEnvironment"};
    // The folder `Projects` comes into being with `plan.txt`, and the home folder already exists,
    // so writing the three files gives all five paths.
    for (const std::string& path : {mine[1], mine[3], mine[4]})
        ASSERT_TRUE(scratch::WriteFile(path, "mine\n"));
    Outcome install = RunProgram(Install(installer, destination.Path()));
    ASSERT_EQ(install.status, 0) << install.err;
    ASSERT_TRUE(fs::is_symlink(fHome + "/Tool"));
    for (const std::string& path : mine)
        EXPECT_EQ(AttributeNames(path), "") << "installed: " << path;

    Outcome removal = RunProgram({destination / "Sample/Sample 1.0 Deinstaller", "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    EXPECT_FALSE(scratch::Exists(fHome + "/Tool"));
    for (const std::string& path : mine)
        EXPECT_EQ(AttributeNames(path), "") << "removed: " << path;
    // The link's record went with it, and the store's lock with the last record.
    EXPECT_FALSE(fs::exists(store + "/.lock"));
    // These files are removed from the shared home so later tests do not see them.
    fs::remove_all(fHome + "/notes.txt");
    fs::remove_all(fHome + "/Projects");
}

TEST_F(UnattendedEdgesTest, AVolumeThatFillsDuringTheRunIsNamedAndTheLaterItemsWithIt)
{
    // The configuration understates its deinstaller (a stand-in of some 40 KB said to be
    // one byte), so the destination, sized to the figure, runs out during the items.
    scratch::WriteFile(fSources / "Big", std::string(200 * 1024, 'b'));
    scratch::WriteFile(fSources / "Notes", "notes\n");
    Package package(fWork.Path());
    package.SetDeinstaller("/bin/true");
    package.Config().AddInt32(config::kDeinstallerSize, 1);
    package.AddItem(fSources / "Big", Meta("False", "User Selected"));
    package.AddItem(fSources / "Notes", Meta("False", "User Selected"));
    std::string installer = package.Build("FillingInstaller");
    // This requires the packed file to be well over 16 KiB, so the understatement is larger than
    // the page of slack the volume gets.
    ASSERT_GT(fs::file_size("/bin/true"), 16u * 1024u);

    // The configuration is loaded the way the installer loads it. The executable-path override
    // makes the loader read the built installer's resources, and clearing it afterwards keeps it
    // from affecting anything later.
    InstallConfig engine;
    SetExecutablePathOverride(installer);
    ASSERT_EQ(LoadInstallerConfiguration(&engine, installer.c_str()), B_OK);
    // Both items are selected, as the unattended run's standard type selects them. The result is
    // the byte count the run itself checks before copying.
    const int64 figure = engine.RequiredBytes({true, true});
    SetExecutablePathOverride("");
    // Whole pages: the figure and one more.
    TestMount volume("tmpfs", "size=" + std::to_string((figure / 4096 + 2) * 4096));
    SKIP_UNLESS_MOUNTED(volume);
    Outcome run = RunProgram(Install(installer, volume.Path()));
    // Status 4 with Big named for lack of space shows the run started, since the early check
    // passed, and failed during the items. Notes, coming after Big, is named too and never placed.
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    EXPECT_NE(run.err.find("\tBig (not enough disk space on the volume '"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\tNotes"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(volume / "Sample/Notes"));
}

// A copy of the stub on a tmpfs is asked to store a help file. On a read-only mount this must fail
// with status 1 whether or not the help file exists. Once writable again, the same request
// succeeds.
TEST_F(UnattendedEdgesTest, HelpThatCannotBeStoredEndsWithStatusOne)
{
    // Root writes through any mode: only a read-only file system refuses it.
    // Room for the program whatever the build makes of it (a sanitizer build is large).
    // A stored help file means a whole new copy beside the program.
    const uintmax_t room = 2 * fs::file_size(StubPath()) + (16u << 20);
    TestMount medium("tmpfs", "size=" + std::to_string(room));
    SKIP_UNLESS_MOUNTED(medium);
    fs::copy_file(StubPath(), medium / "Setup");
    ASSERT_TRUE(scratch::WriteFile(fWork / "Help.xml", "<help></help>\n"));
    const struct {
        unsigned long readOnly;
        std::string file;
        int status;
    } cases[] = {{MS_RDONLY, fWork / "Help.xml", 1},
                 {MS_RDONLY, fWork / "none.xml", 1},
                 {0, fWork / "Help.xml", 0}};
    // Each case remounts the tmpfs, with MS_RDONLY or without it. The last case therefore finds
    // the medium writable again.
    for (const auto& c : cases) {
        ASSERT_EQ(mount("tmpfs", medium.Path().c_str(), "tmpfs", MS_REMOUNT | c.readOnly, nullptr),
                  0);
        Outcome run = RunProgram({medium / "Setup", "-help", c.file});
        EXPECT_EQ(run.status, c.status) << c.file << "\n" << run.err;
        // The help file's path must appear on standard error in every case, including the
        // successful one.
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
    }
}
