// Installations that are killed, stopped or run out of disk, and upgrades: after a second
// run and the deinstaller (or after undoing), the scratch root is as it was and every
// file of the user's is back in place with its contents.

#include "../lib/TestMount.h"
#include "InstallerFixture.h"
#include "TreeOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace installers;

namespace
{

// A snapshot that also leaves out the killed runs' own output and the scripts' backups.
std::map<std::string, std::string> RootSnapshot(const std::string& root)
{
    return installers::Snapshot(root, [](const std::string& relative) {
        return relative.rfind("run", 0) == 0 ||
               (relative.size() > 5 && relative.compare(relative.size() - 5, 5, ".orig") == 0);
    });
}

// The differences between two snapshots, one line each (empty when equal).
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string text;
    for (const auto& [path, value] : after) {
        auto it = before.find(path);
        if (it == before.end())
            text += "left behind: " + path + "\n";
        else if (it->second != value)
            text += "changed: " + path + "\n";
    }
    for (const auto& [path, value] : before) {
        if (after.count(path) == 0)
            text += "lost: " + path + "\n";
    }
    return text;
}

// Runs the program with an extra environment variable set for it alone.
Outcome RunWith(const std::vector<std::string>& args, const char* name, const std::string& value)
{
    setenv(name, value.c_str(), 1);
    Outcome outcome = RunProgram(args);
    unsetenv(name);
    return outcome;
}

class InstallJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (scratch::BuildDir().empty())
            GTEST_SKIP() << "run under CTest, which names the build folder";
        fUnvelquor = scratch::BuildDir() + "/tools/unvelquor/Unvelquor";
        if (!fs::exists(fUnvelquor))
            GTEST_SKIP() << "the deinstaller is not built";
        fHome = scratch::Home();
        // What a killed run leaves in its temporary folder stays out of other tests' way.
        const char* temp = getenv("TMPDIR");
        fSavedTemp = temp != nullptr ? temp : "";
        setenv("TMPDIR", fTemp.Path().c_str(), 1);
    }

    void TearDown() override
    {
        if (!fSavedTemp.empty())
            setenv("TMPDIR", fSavedTemp.c_str(), 1);
        // The user's files made here, and what a test left on purpose, go again.
        for (const char* path :
             {"Applications/Tool", "Applications/Notes", "Applications/Notes copy",
              "Applications/Docs", ".local/share/applications/Tool", ".config/boot/UserBootscript",
              ".config/boot/UserBootscript.orig"})
            fs::remove_all(fHome + "/" + path);
    }

    // A package with a replaced and saved file with a link, a folder item holding a
    // link with a link of its own, a file whose existing namesake is renamed aside, and
    // a boot-script section; the user's files it meets are made too.
    std::string BuildPackage(const std::string& version, bool withNotes = true,
                             bool docsInApplications = false)
    {
        scratch::WriteFile(fSources / "Tool", "#!/bin/sh\necho tool " + version + "\n");
        scratch::WriteFile(fSources / "Docs/Guide/intro.txt", "Read me " + version + ".\n");
        if (!fs::exists(fSources / "Docs/Start Here"))
            fs::create_symlink("Guide/intro.txt", fSources / "Docs/Start Here");
        scratch::WriteFile(fSources / "Notes", "notes " + version + "\n");
        Package package(fWork.Path());
        package.SetDeinstaller(fUnvelquor);
        BMessage& config = package.Config();
        config.ReplaceString(config::kVersion, version.c_str());
        config.AddBool(config::kOptSaveReplaced, true);
        config.AddBool(config::kEditBootscript, true);
        config.AddString(config::kEditBootscriptTag, "SAMPLE");
        config.AddString(config::kEditBootscriptContents, "echo sample");
        package.AddItem(fSources / "Tool",
                        Meta("False", "Applications", "User Deskbar", "Replace"));
        if (docsInApplications)
            package.AddItem(fSources / "Docs", Meta("False", "Applications"));
        else
            package.AddItem(fSources / "Docs", Meta("False", "User Selected", "Applications"));
        if (withNotes)
            package.AddItem(fSources / "Notes", Meta("False", "Applications", "None", "Rename"));
        return package.Build("SampleInstaller-" + version);
    }

    void MakeUserFiles()
    {
        scratch::WriteFile(fHome + "/Applications/Tool", "the user's own tool\n");
        scratch::WriteFile(fHome + "/Applications/Notes", "the user's notes\n");
        scratch::WriteFile(fHome + "/.config/boot/UserBootscript", "echo booting\n");
    }

    void ExpectUserFiles()
    {
        EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Tool"), "the user's own tool\n");
        EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Notes"), "the user's notes\n");
        EXPECT_EQ(scratch::ReadFile(fHome + "/.config/boot/UserBootscript"), "echo booting\n");
    }

    std::vector<std::string> Install(const std::string& installer,
                                     const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{installer, "--unattended", "--destination",
                                      fDestination.Path()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::string Deinstaller(const std::string& version)
    {
        return fDestination / ("Sample/Sample " + version + " Deinstaller");
    }

    std::string fUnvelquor;
    std::string fHome;
    scratch::Dir fSources{"journal-sources"};
    scratch::Dir fWork{"journal-work"};
    scratch::Dir fDestination{"journal-destination"};
    scratch::Dir fLogs{"run-journal"}; // left out of snapshots
    scratch::Dir fTemp{"run-temp"};
    std::string fSavedTemp;
};

} // namespace

TEST_F(InstallJournalTest, KilledAtEveryRecordThenRunAgainThenDeinstalledLeavesTheRootAsItWas)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    auto before = RootSnapshot(scratch::Root());

    int tried = 0, equal = 0;
    bool completed = false;
    // Killed after making its folder, before its journal's first record: the empty folder
    // is the only trace, and it must not end in the Trash.
    fs::create_directories(fDestination / "Sample");
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    ASSERT_EQ(RunProgram({Deinstaller("1.0"), "--unattended"}).status, 0);
    tried++;
    std::string leftEmpty = Differences(before, RootSnapshot(scratch::Root()));
    EXPECT_EQ(leftEmpty, "") << "killed before record 1";
    equal += leftEmpty.empty() ? 1 : 0;
    // Step by step: killed right after the Nth journal record.
    for (int records = 1; records <= 60 && !completed; records++) {
        Outcome killed =
            RunWith(Install(installer), "VELQUOR_TEST_KILL_AFTER_RECORDS", std::to_string(records));
        completed = killed.status == 0;
        if (!completed) {
            ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        }
        Outcome again = RunProgram(Install(installer));
        ASSERT_EQ(again.status, 0) << "after record " << records << ": " << again.err;
        Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
        EXPECT_EQ(removal.status, 0) << "after record " << records << ": " << removal.err;
        tried++;
        std::string differences = Differences(before, RootSnapshot(scratch::Root()));
        EXPECT_EQ(differences, "")
            << "killed after record " << records << ": " << again.out << again.err << removal.err;
        ExpectUserFiles();
        equal += differences.empty() ? 1 : 0;
        if (!differences.empty())
            break;
    }
    EXPECT_TRUE(completed) << "the run never got past its journal's end";

    // And at moments in between: killed a while after the start.
    for (int delay : {2, 5, 9, 14, 20, 30}) {
        pid_t pid = Start(Install(installer), fLogs / "out", fLogs / "err");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        kill(pid, SIGKILL);
        Finish(pid, fLogs / "out", fLogs / "err");
        Outcome again = RunProgram(Install(installer));
        ASSERT_EQ(again.status, 0) << again.err;
        Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
        EXPECT_EQ(removal.status, 0) << removal.err;
        tried++;
        std::string differences = Differences(before, RootSnapshot(scratch::Root()));
        EXPECT_EQ(differences, "") << "killed after " << delay << " ms";
        equal += differences.empty() ? 1 : 0;
    }
    ExpectUserFiles();
    RecordProperty("points_tried", tried);
    RecordProperty("roots_equal", equal);
    printf("fault injection: %d points tried, %d roots equal\n", tried, equal);
}

TEST_F(InstallJournalTest, OnFailureUndoAfterSigtermLeavesTheRootAsItWas)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    auto before = RootSnapshot(scratch::Root());
    // Held after its 12th journal record, mid-run, until the stop comes.
    setenv("VELQUOR_TEST_HOLD_AFTER_RECORDS", "12", 1);
    pid_t pid = Start(Install(installer, {"--on-failure", "undo"}), fLogs / "out", fLogs / "err");
    unsetenv("VELQUOR_TEST_HOLD_AFTER_RECORDS");
    // Once it installs items its signals are taken; it then holds after its 12th record.
    for (int wait = 0;
         wait < 3000 && scratch::ReadFile(fLogs / "out").find("Installing") == std::string::npos;
         wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGTERM);
    Outcome stopped = Finish(pid, fLogs / "out", fLogs / "err");
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    EXPECT_NE(stopped.out.find("The changes have been undone."), std::string::npos)
        << stopped.out << stopped.err;
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
    ExpectUserFiles();
}

TEST_F(InstallJournalTest, OnFailureUndoAfterAFullDiskLeavesTheRootAsItWas)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    // A big item whose configuration says 100 bytes: its archive's directory tells the
    // truth, so the disk check refuses the volume before anything is changed.
    std::string big = fSources / "Big";
    scratch::WriteFile(big, std::string(2 * 1024 * 1024, 'b'));
    Package package(fWork.Path());
    package.SetDeinstaller(fUnvelquor);
    package.Config().AddBool(config::kOptSaveReplaced, true);
    package.AddItem(fSources / "Tool", Meta("False", "Applications", "User Deskbar", "Replace"));
    package.AddItem(big, Meta("False", "User Selected"));
    installer = package.Build("FullInstaller");
    {
        TestMount volume("tmpfs", "size=512k");
        SKIP_UNLESS_MOUNTED(volume);
        auto before = RootSnapshot(scratch::Root());
        Outcome refused = RunProgram(
            {installer, "--unattended", "--destination", volume.Path(), "--on-failure", "undo"});
        EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
        EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
        EXPECT_TRUE(fs::is_empty(volume.Path()));
        ExpectUserFiles();
    }

    // A volume that runs out of entries while the big folder item is unpacked, after the
    // user's tool was replaced: undoing brings everything back.
    std::string many = fSources / "Many";
    for (int file = 0; file < 40; file++)
        scratch::WriteFile(many + "/file" + std::to_string(file), "x");
    Package folders(fWork.Path());
    folders.SetDeinstaller(fUnvelquor);
    folders.Config().AddBool(config::kOptSaveReplaced, true);
    folders.AddItem(fSources / "Tool", Meta("False", "Applications", "User Deskbar", "Replace"));
    folders.AddItem(many, Meta("False", "User Selected"));
    installer = folders.Build("FullInstaller");
    TestMount volume("tmpfs", "size=8m,nr_inodes=24");
    SKIP_UNLESS_MOUNTED(volume);
    auto before = RootSnapshot(scratch::Root());
    Outcome full = RunProgram(
        {installer, "--unattended", "--destination", volume.Path(), "--on-failure", "undo"});
    EXPECT_EQ(full.status, 4) << full.out << full.err;
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
    EXPECT_FALSE(fs::exists(volume / "Sample"));
    ExpectUserFiles();
}

TEST_F(InstallJournalTest, UpgradeRemovesWhatTheNewVersionNoLongerShipsAndKeepsTheOriginals)
{
    MakeUserFiles();
    auto before = RootSnapshot(scratch::Root());
    std::string old = BuildPackage("1.0", true);
    ASSERT_EQ(RunProgram(Install(old)).status, 0);
    ASSERT_TRUE(fs::exists(fHome + "/Applications/Notes copy"));
    std::string newer = BuildPackage("1.1", false);
    Outcome upgrade = RunProgram(Install(newer));
    ASSERT_EQ(upgrade.status, 0) << upgrade.err;
    EXPECT_NE(upgrade.out.find("Removing the earlier installation of Sample 1.0"),
              std::string::npos)
        << upgrade.out;
    // 1.0's Notes is gone, the user's notes are back under their own name, and nothing
    // of 1.0 went to the Trash.
    EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Notes"), "the user's notes\n");
    EXPECT_FALSE(fs::exists(fHome + "/Applications/Notes copy"));
    EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Tool"), "#!/bin/sh\necho tool 1.1\n");
    EXPECT_FALSE(fs::exists(Deinstaller("1.0")));

    Outcome removal = RunProgram({Deinstaller("1.1"), "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    ExpectUserFiles();
    std::string differences = Differences(before, RootSnapshot(scratch::Root()));
    // Besides the packages made here, nothing is left, not even in the Trash.
    for (size_t start = 0; start < differences.size();) {
        size_t end = differences.find('\n', start);
        std::string line = differences.substr(start, end - start);
        bool package = line.find("journal-sources") != std::string::npos ||
                       line.find("journal-work") != std::string::npos;
        EXPECT_TRUE(package) << line;
        start = end + 1;
    }
}

TEST_F(InstallJournalTest, ASecondInstallerIntoTheSameDestinationIsTurnedAwayOrWaits)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    // The first is held in its run (killed later) while holding the destination.
    setenv("VELQUOR_TEST_HOLD_AFTER_RECORDS", "3", 1);
    pid_t first = Start(Install(installer), fLogs / "first-out", fLogs / "first-err");
    unsetenv("VELQUOR_TEST_HOLD_AFTER_RECORDS");
    for (int wait = 0; wait < 200 && !fs::exists(fDestination / "Sample/.velquor-journal"); wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Outcome second = RunProgram(Install(installer));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("process " + std::to_string(first)), std::string::npos) << second.err;
    kill(first, SIGKILL);
    Finish(first, fLogs / "first-out", fLogs / "first-err");
    // Released by the kernel: a waiting run now goes through.
    Outcome waited = RunProgram(Install(installer, {"--wait"}));
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_EQ(RunProgram({Deinstaller("1.0"), "--unattended"}).status, 0);
    ExpectUserFiles();
}

TEST_F(InstallJournalTest, AnOldDeinstallerInARenamedFolderLeavesANewerInstallationAlone)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    fs::rename(fDestination / "Sample", fDestination / "Sample old");
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    std::string tool = scratch::ReadFile(fHome + "/Applications/Tool");
    ASSERT_EQ(tool, "#!/bin/sh\necho tool 1.0\n");

    // Same product, version and tag, another installation: its entries stay.
    Outcome old = RunProgram({fDestination / "Sample old/Sample 1.0 Deinstaller", "--unattended"});
    EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Tool"), tool) << old.err;
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Docs/Guide/intro.txt"));
    EXPECT_TRUE(fs::is_symlink(fHome + "/Applications/Docs"));
    // The newer installation's login section stays, and so what runs it at login.
    EXPECT_NE(scratch::ReadFile(fHome + "/.config/boot/UserBootscript").find("#BEGIN_SAMPLE"),
              std::string::npos)
        << old.out;
    Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    EXPECT_FALSE(fs::exists(fDestination / "Sample"));
}

namespace
{

// The files a user writes into the installation's placed folders between a kill and the
// next run, by folder relative to the destination.
const std::vector<std::pair<std::string, std::string>> kUserWork{
    {"Sample/Docs", "my-new-work.txt"}, {"Sample/Docs/Guide", "my-notes.txt"}};

// Every file below root whose name is leaf, with its contents.
std::vector<std::pair<std::string, std::string>> FilesNamed(const std::string& root,
                                                            const std::string& leaf)
{
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == leaf && it->is_regular_file())
            found.emplace_back(it->path().string(), scratch::ReadFile(it->path().string()));
    }
    return found;
}

} // namespace

TEST_F(InstallJournalTest, KilledOrPowerCutAtEveryRecordKeepsWhatTheUserWroteAndNothingElse)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    auto before = RootSnapshot(scratch::Root());
    struct Trial {
        const char* hook;
        bool userWrites;
    };
    int tried = 0, equal = 0, userFiles = 0, userFilesKept = 0;
    for (const Trial& trial : {Trial{"VELQUOR_TEST_CUT_POWER_AFTER_RECORDS", false},
                               Trial{"VELQUOR_TEST_KILL_AFTER_RECORDS", true},
                               Trial{"VELQUOR_TEST_CUT_POWER_AFTER_RECORDS", true}}) {
        bool completed = false;
        for (int records = 1; records <= 60 && !completed; records++) {
            std::string where = std::string(trial.hook) + " " + std::to_string(records) +
                                (trial.userWrites ? " with the user's files" : "");
            Outcome killed = RunWith(Install(installer), trial.hook, std::to_string(records));
            completed = killed.status == 0;
            if (!completed) {
                ASSERT_EQ(killed.status, 128 + SIGKILL) << where << killed.err;
            }
            std::vector<std::string> written;
            for (const auto& [folder, leaf] : kUserWork) {
                std::string path = fDestination / (folder + "/" + leaf);
                if (!completed && trial.userWrites && fs::is_directory(fDestination / folder) &&
                    scratch::WriteFile(path, "the user's " + leaf + "\n"))
                    written.push_back(leaf);
            }
            Outcome again = RunProgram(Install(installer));
            ASSERT_EQ(again.status, 0) << where << ": " << again.out << again.err;
            Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
            EXPECT_EQ(removal.status, 0) << where << ": " << removal.err;
            tried++;
            ExpectUserFiles();
            // What the user wrote is somewhere in the destination, named by the undo.
            for (const std::string& leaf : written) {
                userFiles++;
                auto found = FilesNamed(fDestination.Path(), leaf);
                bool kept = found.size() == 1 && found[0].second == "the user's " + leaf + "\n";
                EXPECT_TRUE(kept) << where << ": " << leaf << "\n" << again.out;
                EXPECT_NE(again.out.find(leaf), std::string::npos) << where << again.out;
                userFilesKept += kept ? 1 : 0;
            }
            std::string differences = Differences(before, RootSnapshot(scratch::Root()));
            std::string unexpected;
            for (size_t start = 0; start < differences.size();) {
                size_t end = differences.find('\n', start);
                std::string line = differences.substr(start, end - start);
                start = end + 1;
                bool ofTheUser = !written.empty() && line.rfind("left behind: ", 0) == 0 &&
                                 line.find("/Sample") != std::string::npos &&
                                 (line.find("/.velquor") == std::string::npos);
                if (!ofTheUser)
                    unexpected += line + "\n";
            }
            EXPECT_EQ(unexpected, "") << where << ": " << again.out << again.err << removal.err;
            equal += unexpected.empty() ? 1 : 0;
            fs::remove_all(fDestination / "Sample");
            if (!unexpected.empty())
                break;
        }
        EXPECT_TRUE(completed) << trial.hook;
    }
    RecordProperty("points_tried", tried);
    RecordProperty("roots_equal", equal);
    printf("power cuts and kills: %d points tried, %d roots as they were (%d files of the "
           "user's written, %d kept and named)\n",
           tried, equal, userFiles, userFilesKept);
}

TEST_F(InstallJournalTest, TheDeinstallerOfARenamedFolderRestoresFromWhereItStands)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    auto before = RootSnapshot(scratch::Root());
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    fs::rename(fDestination / "Sample", fDestination / "Sample renamed");
    Outcome removal =
        RunProgram({fDestination / "Sample renamed/Sample 1.0 Deinstaller", "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.out << removal.err;
    ExpectUserFiles();
    EXPECT_FALSE(fs::exists(fDestination / "Sample renamed"));
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "") << removal.err;
}

TEST_F(InstallJournalTest, AKillWhileTheUserFolderIsCopiedToAnotherVolumeIsUndoneCompletely)
{
    // Room for the deinstaller twice over, whatever the build makes of it, and the rest.
    TestMount volume("tmpfs",
                     "size=" + std::to_string(2 * fs::file_size(fUnvelquor) + (48u << 20)));
    SKIP_UNLESS_MOUNTED(volume);
    // The user's Tool is a folder on the home's volume; the installation saves it into
    // the destination's "Saved Files" on the other volume, a copy entry by entry, and
    // removes it from the home once the copy is complete.
    constexpr int kFiles = 300, kParts = 3, kEntries = kFiles + kParts;
    for (int file = 0; file < kFiles; file++)
        scratch::WriteFile(fHome + "/Applications/Tool/part" + std::to_string(file / 100) +
                               "/file" + std::to_string(file),
                           std::string(2048, char('a' + file % 26)));
    scratch::WriteFile(fHome + "/.config/boot/UserBootscript", "echo booting\n");
    std::string installer = BuildPackage("1.0", false);
    auto before = RootSnapshot(scratch::Root());
    auto args = std::vector<std::string>{installer, "--unattended", "--destination", volume.Path()};
    int tried = 0, equal = 0, first = 0;
    bool completed = false;
    // Killed right after the given number of steps of tree operations; whether the copy
    // had begun by then.
    auto killAfter = [&](int steps) {
        Outcome killed = RunWith(args, "VELQUOR_TEST_KILL_AFTER_TREE_STEPS", std::to_string(steps));
        completed = killed.status == 0;
        if (!completed) {
            EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        }
        bool copying = fs::exists(volume / "Sample/Saved Files/Tool");
        Outcome again = RunProgram(args);
        EXPECT_EQ(again.status, 0) << steps << " steps: " << again.out << again.err;
        EXPECT_NE((again.out + again.err).find("successfully"), std::string::npos) << again.err;
        Outcome removal = RunProgram({volume / "Sample/Sample 1.0 Deinstaller", "--unattended"});
        EXPECT_EQ(removal.status, 0) << removal.err;
        tried++;
        std::string differences = Differences(before, RootSnapshot(scratch::Root()));
        EXPECT_EQ(differences, "") << "killed after " << steps << " steps: " << again.out;
        EXPECT_FALSE(fs::exists(volume / "Sample"));
        equal += differences.empty() ? 1 : 0;
        // What one kill left behind is not counted against the next.
        fs::remove_all(volume / "Sample");
        return copying;
    };
    // Step by step up to the copy's first entry; then at its next entries, halfway, its
    // last, between the copy and the removal of the original, and halfway through that;
    // then step by step from the removal's last entry to the end of the run.
    for (int steps = 1; steps <= 40 && first == 0 && !completed; steps++) {
        if (killAfter(steps))
            first = steps;
    }
    ASSERT_NE(first, 0) << "the copy to the other volume never began";
    for (int offset : {1, 2, kEntries / 2, kEntries - 2, kEntries - 1, kEntries, kEntries + 1,
                       kEntries + kEntries / 2})
        killAfter(first + offset);
    completed = false;
    for (int steps = first + 2 * kEntries - 1; steps < first + 2 * kEntries + 40 && !completed;
         steps++)
        killAfter(steps);
    EXPECT_TRUE(completed) << "the run never got past its last step";
    printf("kills during a copy to another volume: %d tried, %d roots as they were\n", tried,
           equal);
}

TEST_F(InstallJournalTest, AKillRightAfterEachStepOfMovingEntriesIsUndoneCompletely)
{
    // Each rename, copied entry and removed entry is a step; a rename is done before the
    // attributes kept beside its nodes (a link's) follow it. The folder item with a link
    // stays in the installation folder, or is moved on to the user's Applications, from
    // the same volume or from another one (a copy entry by entry).
    TestMount volume("tmpfs", "size=" + std::to_string(2 * fs::file_size(fUnvelquor) + (8u << 20)));
    struct Trial {
        bool docsInApplications;
        bool otherVolume;
    };
    int tried = 0, equal = 0;
    for (const Trial& trial : {Trial{false, false}, Trial{true, false}, Trial{true, true}}) {
        if (trial.otherVolume && !volume.Mounted())
            continue;
        std::string destination = trial.otherVolume ? volume.Path() : fDestination.Path();
        std::vector<std::string> args{"", "--unattended", "--destination", destination};
        MakeUserFiles();
        args[0] = BuildPackage("1.0", true, trial.docsInApplications);
        auto before = RootSnapshot(scratch::Root());
        bool completed = false;
        for (int steps = 1; steps <= 40 && !completed; steps++) {
            std::string where =
                std::string(trial.docsInApplications ? "Docs in Applications"
                                                     : "Docs in the installation folder") +
                (trial.otherVolume ? " from another volume" : "") + ", step " +
                std::to_string(steps);
            Outcome killed =
                RunWith(args, "VELQUOR_TEST_KILL_AFTER_TREE_STEPS", std::to_string(steps));
            completed = killed.status == 0;
            if (!completed) {
                ASSERT_EQ(killed.status, 128 + SIGKILL) << where << killed.err;
            }
            Outcome again = RunProgram(args);
            ASSERT_EQ(again.status, 0) << where << ": " << again.err;
            Outcome removal =
                RunProgram({destination + "/Sample/Sample 1.0 Deinstaller", "--unattended"});
            EXPECT_EQ(removal.status, 0) << where << ": " << removal.err;
            tried++;
            std::string differences = Differences(before, RootSnapshot(scratch::Root()));
            EXPECT_EQ(differences, "") << "killed after " << where << ": " << again.out;
            ExpectUserFiles();
            equal += differences.empty() ? 1 : 0;
            // What one kill left behind is not counted against the next.
            fs::remove_all(destination + "/Sample");
            fs::remove_all(fHome + "/Applications/Docs");
        }
        EXPECT_TRUE(completed) << "the run never got past its last step";
    }
    printf("kills right after a step of moving entries: %d tried, %d roots as they were\n", tried,
           equal);
}

TEST_F(InstallJournalTest, AnUndoThatFailsIsAFailureOfTheRunAndInstallsNothing)
{
    MakeUserFiles();
    std::string installer = BuildPackage("1.0");
    // Killed once the user's Notes were renamed aside for the package's own.
    int records = 1;
    for (; records <= 60 && !fs::exists(fHome + "/Applications/Notes copy"); records++) {
        fs::remove_all(fDestination / "Sample");
        MakeUserFiles();
        RunWith(Install(installer), "VELQUOR_TEST_KILL_AFTER_RECORDS", std::to_string(records));
    }
    ASSERT_TRUE(fs::exists(fHome + "/Applications/Notes copy"));
    // The user writes new notes where the old ones must come back.
    fs::remove(fHome + "/Applications/Notes");
    scratch::WriteFile(fHome + "/Applications/Notes", "newer notes\n");
    Outcome again = RunProgram(Install(installer));
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(again.err.find("could not be undone"), std::string::npos) << again.err;
    EXPECT_EQ((again.out + again.err).find("successfully"), std::string::npos);
    EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Notes"), "newer notes\n");
    EXPECT_EQ(scratch::ReadFile(fHome + "/Applications/Notes copy"), "the user's notes\n");
    // Once the user moved the newer notes away, the undo completes.
    fs::remove(fHome + "/Applications/Notes");
    EXPECT_EQ(RunProgram(Install(installer)).status, 0);
    EXPECT_EQ(RunProgram({Deinstaller("1.0"), "--unattended"}).status, 0);
    ExpectUserFiles();
}

TEST_F(InstallJournalTest, AnInstallationFolderNamedDotDotIsRefusedWithNothingChanged)
{
    MakeUserFiles();
    Package package(fWork.Path());
    package.SetDeinstaller(fUnvelquor);
    scratch::WriteFile(fSources / "Tool", "tool\n");
    package.Config().ReplaceString(config::kOptCreatedFolder, "..");
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build("DotDotInstaller");
    auto before = RootSnapshot(scratch::Root());
    Outcome outcome = RunProgram(Install(installer));
    EXPECT_NE(outcome.status, 0) << outcome.out;
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
}

TEST_F(InstallJournalTest, OnFailureUndoRemovesTheFoldersTheRunMade)
{
    // A volume that runs out of entries while the folder item is unpacked: the disk check
    // passes, and the run fails after it made the user's Applications folder.
    TestMount volume("tmpfs", "size=8m,nr_inodes=24");
    SKIP_UNLESS_MOUNTED(volume);
    fs::remove_all(fHome + "/Applications");
    // The user's own menu entry of that name is replaced, and must come back.
    const std::string entry = fHome + "/.local/share/applications/velquor-sample-tool.desktop";
    scratch::WriteFile(entry, "the user's entry\n");
    scratch::WriteFile(fSources / "Tool", "tool\n");
    for (int file = 0; file < 40; file++)
        scratch::WriteFile(fSources / ("Many/file" + std::to_string(file)), "x");
    Package package(fWork.Path());
    package.SetDeinstaller(fUnvelquor);
    package.AddItem(fSources / "Tool", Meta("False", "Applications", "User Deskbar"));
    package.AddItem(fSources / "Many", Meta("False", "User Selected"));
    std::string installer = package.Build("FullInstaller");
    auto before = RootSnapshot(scratch::Root());
    Outcome full = RunProgram(
        {installer, "--unattended", "--destination", volume.Path(), "--on-failure", "undo"});
    EXPECT_EQ(full.status, 4) << full.out << full.err;
    EXPECT_FALSE(fs::exists(fHome + "/Applications"));
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
    EXPECT_EQ(scratch::ReadFile(entry), "the user's entry\n");
    fs::remove(entry);
}

TEST_F(InstallJournalTest, UndoAndDeinstallRemoveTheFoldersTheRunMadeAndNothingOfTheMime)
{
    // A fresh home without an Applications folder: the run makes it, so it goes again.
    fs::remove_all(fHome + "/Applications");
    scratch::WriteFile(fHome + "/.config/boot/UserBootscript", "echo booting\n");
    std::string installer = BuildPackage("1.0");
    auto before = RootSnapshot(scratch::Root());
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    ASSERT_TRUE(fs::is_directory(fHome + "/Applications"));
    ASSERT_EQ(RunProgram(Install(installer)).status, 0);
    Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;
    EXPECT_FALSE(fs::exists(fHome + "/Applications"));
    EXPECT_FALSE(fs::exists(fHome + "/.local/share/velquor/mime"));
    EXPECT_EQ(Differences(before, RootSnapshot(scratch::Root())), "");
}

TEST_F(InstallJournalTest, DeepTreesAreInstalledAndRemovedWhole)
{
    for (int levels : {100, 1100}) {
        scratch::Dir sources("journal-deep");
        // Made with open folder handles: deep paths are longer than a path call takes.
        fs::create_directories(sources / "Deep");
        int folder = open((sources / "Deep").c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && folder >= 0; level++) {
            mkdirat(folder, "p000", 0755);
            close(openat(folder, "f", O_WRONLY | O_CREAT, 0644));
            int next = openat(folder, "p000", O_RDONLY | O_DIRECTORY);
            close(folder);
            folder = next;
        }
        close(folder);
        Package package(fWork.Path());
        package.SetDeinstaller(fUnvelquor);
        package.AddItem(sources / "Deep", Meta("False", "User Selected"));
        std::string installer = package.Build("DeepInstaller");
        auto start = std::chrono::steady_clock::now();
        Outcome install = RunProgram(Install(installer));
        auto installed = std::chrono::steady_clock::now();
        EXPECT_EQ(install.status, 0) << levels << install.err;
        Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
        auto removed = std::chrono::steady_clock::now();
        EXPECT_EQ(removal.status, 0) << levels << removal.out << removal.err;
        EXPECT_FALSE(fs::exists(fDestination / "Sample")) << levels;
        printf("%d levels: installed in %.2f s, removed in %.2f s\n", levels,
               std::chrono::duration<double>(installed - start).count(),
               std::chrono::duration<double>(removed - installed).count());
        TreeOps::Remove(sources / "Deep");
    }
}

TEST_F(InstallJournalTest, MovesIntoAFolderOfTheUsersLostToAPowerCutAreUndoneAroundTheUsersFile)
{
    // Every item goes into the user's folder, beside a file of the user's of another name.
    const std::string applications = fHome + "/Applications";
    const std::string mine = applications + "/my own notes.txt";
    ASSERT_TRUE(scratch::WriteFile(mine, "the user's own notes\n"));
    std::string installer = BuildPackage("1.0", true, true);
    auto names = [&applications] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(applications))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> installed{"Docs", "Notes", "Tool", "my own notes.txt"};
    int cutAfterAnnouncing = 0;
    for (const char* hook :
         {"VELQUOR_TEST_CUT_POWER_AFTER_RECORDS", "VELQUOR_TEST_KILL_AFTER_RECORDS"}) {
        bool completed = false;
        for (int records = 1; records <= 60 && !completed; records++) {
            const std::string where = std::string(hook) + " " + std::to_string(records);
            Outcome killed = RunWith(Install(installer), hook, std::to_string(records));
            completed = killed.status == 0;
            if (!completed) {
                ASSERT_EQ(killed.status, 128 + SIGKILL) << where << killed.err;
            }
            const std::string journal = scratch::ReadFile(fDestination / "Sample/.velquor-journal");
            cutAfterAnnouncing += !completed && journal.find("\ninto\t") != std::string::npos;
            // The next run undoes the cut one first: nothing of it is left to be renamed
            // aside or saved, and the user's file is untouched.
            Outcome again = RunProgram(Install(installer));
            ASSERT_EQ(again.status, 0) << where << ": " << again.out << again.err;
            EXPECT_EQ(names(), installed) << where << ": " << again.out;
            EXPECT_EQ(scratch::ReadFile(mine), "the user's own notes\n") << where;
            Outcome removal = RunProgram({Deinstaller("1.0"), "--unattended"});
            EXPECT_EQ(removal.status, 0) << where << ": " << removal.err;
            EXPECT_EQ(names(), std::vector<std::string>{"my own notes.txt"}) << where;
            EXPECT_EQ(scratch::ReadFile(mine), "the user's own notes\n") << where;
            fs::remove_all(fDestination / "Sample");
        }
        EXPECT_TRUE(completed) << hook;
    }
    // Some cuts came after the folder was announced, with moves into it not on the disk.
    EXPECT_GT(cutAfterAnnouncing, 0);
    fs::remove(mine);
}
