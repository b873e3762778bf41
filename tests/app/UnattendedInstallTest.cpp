// The installer's command line, run as a user would: a copy of the stub with a package
// written into its resources, installed into scratch folders.

#include "Configuration.h"
#include "InstallerFixture.h"
#include "LibAppResource.h"
#include "Message.h"
#include "Node.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using namespace installers;

// Each test gets three source items in fresh folders: a shell script `Tool` (not made executable
// here), a `Docs` folder holding one nested file, and `Extra.txt`. The destination folder is made
// up front, so tests can check that a failing run left it empty.
class Unattended : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (scratch::BuildDir().empty())
            GTEST_SKIP() << "run under CTest, which names the build folder";
        ASSERT_TRUE(fs::exists(StubPath())) << StubPath();
        scratch::WriteFile(fSources / "Tool", "#!/bin/sh\necho tool\n");
        scratch::WriteFile(fSources / "Docs/Guide/intro.txt", "Read me.\n");
        scratch::WriteFile(fSources / "Extra.txt", "optional\n");
        fs::create_directories(fDestination.Path());
    }

    scratch::Dir fSources{"sources"};
    scratch::Dir fWork{"work"};
    scratch::Dir fDestination{"destination"};
};

} // namespace

TEST_F(Unattended, HelpAndUsageErrors)
{
    Outcome help = RunProgram({StubPath(), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--unattended"), std::string::npos);

    Outcome unknown = RunProgram({StubPath(), "--unattended", "--frobnicate"});
    // Status 64 for an unknown option. The EXPECT below requires the whole complaint to be one
    // line on standard error.
    EXPECT_EQ(unknown.status, 64);
    EXPECT_NE(unknown.err.find("unknown option --frobnicate"), std::string::npos);
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);

    // A type the package does not have, and `--destination` with no value after it, are usage
    // errors (64) just like an unknown option.
    Outcome badType = RunProgram({StubPath(), "--unattended", "--type", "Everything"});
    EXPECT_EQ(badType.status, 64);
    Outcome missingValue = RunProgram({StubPath(), "--unattended", "--destination"});
    EXPECT_EQ(missingValue.status, 64);
}

TEST_F(Unattended, UnreadableConfigurationExitsTwoAfterItsAlert)
{
    Package package(fWork.Path());
    // The installer is built without its configuration resource. The run must exit with 2, show
    // both alert texts and create nothing in the destination.
    std::string installer = package.BuildWithoutConfiguration();
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("Does not have resource 2002"), std::string::npos);
    EXPECT_NE(outcome.err.find("Error obtaining configuration in installer. The installer was "
                               "improperly built."),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(fDestination.Path()));
}

TEST_F(Unattended, ListsEveryItemWithItsFacts)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected", "Applications"));
    package.AddItem(fSources / "Extra.txt", Meta("True", "User Selected"));
    std::string installer = package.Build();
    // `--list` prints one tab-separated line per item and installs nothing. The item built with
    // "True" as its first meta value is listed under Standard only, while the "False" one is
    // listed under Standard and Minimum. An item given no link shows None.
    Outcome outcome = RunProgram({installer, "--list"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("0\tTool\t100\tStandard,Minimum\tUser Selected\tApplications\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1\tExtra.txt\t100\tStandard\tUser Selected\tNone\n"),
              std::string::npos)
        << outcome.out;
    // Only the items, one line each.
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 2);
}

TEST_F(Unattended, InstallsTheStandardTypeAndReportsEachStep)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Docs", Meta("False", "User Selected"));
    package.AddItem(fSources / "Extra.txt", Meta("True", "User Selected"));
    std::string installer = package.Build();

    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string folder = fDestination / "Sample";
    EXPECT_TRUE(fs::exists(folder + "/Tool"));
    EXPECT_TRUE(fs::exists(folder + "/Docs/Guide/intro.txt"));
    EXPECT_TRUE(fs::exists(folder + "/Extra.txt"));
    EXPECT_TRUE(fs::exists(folder + "/Log"));
    EXPECT_EQ(scratch::ReadFile(folder + "/Docs/Guide/intro.txt"), "Read me.\n");
    EXPECT_NE(outcome.out.find("Checking System Resources...\n"), std::string::npos);
    // The Installing lines come in the order the items were added to the package.
    EXPECT_NE(outcome.out.find("Installing Tool...\nInstalling Docs...\nInstalling Extra.txt..."),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Installation Complete"), std::string::npos);
    EXPECT_NE(outcome.err.find("Installation successfully completed."), std::string::npos);
    EXPECT_NE(outcome.err.find("Answer: OK"), std::string::npos);

    // Every placed entry, inside folders too, carries the installation's tag.
    BNode inner((folder + "/Docs/Guide/intro.txt").c_str());
    std::string tag;
    EXPECT_EQ(inner.ReadAttrString("InstallBy", &tag), B_OK);
    EXPECT_EQ(tag, "Sample;1.0;1/2/2026;Sample Co;help@sample.example;");
}

TEST_F(Unattended, InstallsWithNoArchiveToolAndLeavesNoUnpackingFolder)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Docs", Meta("False", "User Selected"));
    std::string installer = package.Build();

    // Nothing on the search path: no "unzip", no "zip".
    scratch::Dir emptyPath("emptypath");
    // PATH is kept and then pointed at an empty folder, so the child finds no external archive
    // tool on the search path.
    std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", emptyPath.Path().c_str(), 1);
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    // PATH is restored right after the run and before any assertion, because a failing ASSERT
    // would return early and leave PATH changed for later tests.
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string folder = fDestination / "Sample";
    EXPECT_EQ(scratch::ReadFile(folder + "/Docs/Guide/intro.txt"), "Read me.\n");
    EXPECT_TRUE(fs::exists(folder + "/Tool"));
    // Neither the product folder nor the destination may keep an entry starting with
    // `.velquor-unpack-`. `rfind(prefix, 0)` is 0 only for such a name.
    for (const std::string& place : {folder, fDestination.Path()}) {
        for (const auto& entry : fs::directory_iterator(place))
            EXPECT_NE(entry.path().filename().string().rfind(".velquor-unpack-", 0), 0u)
                << entry.path();
    }
    // Standard output is no terminal here: the texts come without percentages.
    EXPECT_NE(outcome.out.find("Installing Tool...\nInstalling Docs...\n"), std::string::npos)
        << outcome.out;
    // No '%' may appear anywhere on standard output, not only on the Installing lines.
    EXPECT_EQ(outcome.out.find('%'), std::string::npos) << outcome.out;
}

TEST_F(Unattended, ATerminalSeesThePercentageOfTheItemBeingUnpacked)
{
    // The first item is 3 MiB (3 << 20 bytes) of 'x', unpacked before the small Tool.
    scratch::WriteFile(fSources / "Big.bin", std::string(3 << 20, 'x'));
    Package package(fWork.Path());
    package.AddItem(fSources / "Big.bin", Meta("False", "User Selected"));
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();

    int terminal = -1;
    int side = -1;
    // The child's standard output is the pty's side end, so the program sees a terminal. Its input
    // is /dev/null and its errors go to a file.
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    std::vector<std::string> args = {installer, "--unattended", "--destination",
                                     fDestination.Path()};
    std::vector<char*> argv;
    // `argv` points into the strings of `args`, which must stay alive until posix_spawn has run.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    scratch::Dir logs("pty");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, side, 1);
    posix_spawn_file_actions_addopen(&actions, 2, (logs / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the side end. The read loop then ends (read returns 0 or
    // fails) once the child exits; otherwise it would block forever.
    close(side);
    std::string shown;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(terminal, buffer, sizeof(buffer))) > 0)
        shown.append(buffer, size_t(count));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scratch::ReadFile(logs / "err");

    // The item's line is rewritten in place up to 100%; the next text starts a new line.
    EXPECT_NE(shown.find("Installing Big.bin...\rInstalling Big.bin... "), std::string::npos)
        << shown;
    // The terminal turns each "\n" into "\r\n", so the expected text has "\r\n". Carriage returns
    // alone rewrite the Big.bin line up to 100%, and Tool's line starts after a full line break.
    EXPECT_NE(shown.find("\rInstalling Big.bin... 100%\r\nInstalling Tool..."), std::string::npos)
        << shown;
}

TEST_F(Unattended, TypeAndNamedChangesChooseTheItems)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Docs", Meta("True", "User Selected"));
    package.AddItem(fSources / "Extra.txt", Meta("True", "User Selected"));
    std::string installer = package.Build();

    // Minimum drops the two "True" items, leaving Tool. `--select` then adds Extra.txt and
    // `--deselect` removes Tool, so only Extra.txt is installed.
    Outcome outcome =
        RunProgram({installer, "--unattended", "--destination", fDestination.Path(), "--type",
                    "Minimum", "--select", "Extra.txt", "--deselect", "Tool"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string folder = fDestination / "Sample";
    EXPECT_FALSE(fs::exists(folder + "/Tool"));
    EXPECT_FALSE(fs::exists(folder + "/Docs"));
    EXPECT_TRUE(fs::exists(folder + "/Extra.txt"));

    // A `--select` naming no item is a usage error, 64, and the message quotes the name.
    Outcome unknown = RunProgram(
        {installer, "--unattended", "--destination", fDestination.Path(), "--select", "Nothing"});
    EXPECT_EQ(unknown.status, 64);
    EXPECT_NE(unknown.err.find("no install item named \"Nothing\""), std::string::npos);
}

TEST_F(Unattended, ReplaceAnswerDecidesAPromptedConflict)
{
    // `~/Applications/Tool` already exists, and the item's "Prompt" value makes the conflict a
    // question that `--replace` answers.
    std::string target = scratch::Home() + "/Applications";
    fs::create_directories(target);
    scratch::WriteFile(target + "/Tool", "old\n");
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "Applications", "None", "Prompt"));
    std::string installer = package.Build();

    Outcome declined = RunProgram(
        {installer, "--unattended", "--destination", fDestination.Path(), "--replace", "no"});
    // With "no", the existing file keeps its old text and standard error shows the dialog's
    // question and the chosen answer. The item is still placed in the product folder.
    EXPECT_EQ(declined.status, 0) << declined.err;
    EXPECT_EQ(scratch::ReadFile(target + "/Tool"), "old\n");
    EXPECT_NE(declined.err.find("Answer: Don't Replace"), std::string::npos);
    // The replace dialog's own question, then both paths.
    EXPECT_NE(declined.err.find("[replace prompt]\nThe file 'Tool' already exists. Do you wish "
                                "to replace existing\n"),
              std::string::npos)
        << declined.err;
    EXPECT_NE(declined.err.find("Existing: " + target + "/Tool\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));

    // Without `--replace`, the question is answered by replacing, so the new script overwrites the
    // old text.
    Outcome replaced =
        RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(scratch::ReadFile(target + "/Tool"), "#!/bin/sh\necho tool\n");
    // The shared home's Applications folder is removed so other tests do not find this Tool.
    fs::remove_all(target);
}

TEST_F(Unattended, MissingDestinationWithoutItsParentFailsSayingSo)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();
    // The destination's parent is missing too. The run must exit with 1, name the path and why it
    // cannot be used, and make neither folder.
    Outcome outcome = RunProgram(
        {installer, "--unattended", "--destination", fDestination / "does-not-exist/either"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("the destination '" + fDestination / "does-not-exist/either" +
                               "' is unusable: neither it nor the folder it would be made in "
                               "exists"),
              std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(fDestination / "does-not-exist"));
}

TEST_F(Unattended, SignalsStopALargeExtraction)
{
    // An incompressible item big enough that unpacking it takes a while.
    std::string big = fSources / "Big.bin";
    {
        FILE* file = fopen(big.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The test writes 150 blocks of 1 MiB. Each byte is the top byte of a multiply-add
        // sequence, so the data does not compress and the packed item stays about as large as the
        // file.
        std::vector<uint8> block(1 << 20);
        uint32 seed = 12345;
        for (int megabyte = 0; megabyte < 150; megabyte++) {
            for (auto& byte : block) {
                seed = seed * 1103515245u + 12345u;
                byte = uint8(seed >> 24);
            }
            fwrite(block.data(), 1, block.size(), file);
        }
        fclose(file);
    }
    Package package(fWork.Path());
    package.AddItem(big, Meta("False", "User Selected"));
    std::string installer = package.Build();
    // Once the item is packed into the installer, the 150 MiB source is no longer needed and is
    // deleted.
    fs::remove(big);

    // SIGTERM, and SIGHUP as when the terminal is closed, stop it alike.
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        scratch::Dir logs("stop");
        pid_t pid = Start({installer, "--unattended", "--destination", fDestination.Path()},
                          logs / "out", logs / "err");
        // Wait until the item is being installed; it is unpacked in-process, in a fraction
        // of a second, so the stop follows at once.
        for (int tries = 0; tries < 6000; tries++) {
            if (scratch::ReadFile(logs / "out").find("Installing Big.bin...") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, signal);
        Outcome outcome = Finish(pid, logs / "out", logs / "err");
        EXPECT_EQ(outcome.status, 130) << outcome.err;
        EXPECT_NE(outcome.err.find("Installation was stopped before it could complete."),
                  std::string::npos);
        // The log ends with the item that was being installed.
        std::string log = scratch::ReadFile(fDestination / "Sample/Log");
        EXPECT_NE(log.find("\t\tInstalling : Big.bin\n"), std::string::npos);
        EXPECT_EQ(log.find("Installation Complete"), std::string::npos);
        // No unpacked remains are left in the temporary folder.
        for (const auto& entry : fs::directory_iterator(scratch::Temp()))
            EXPECT_EQ(entry.path().filename().string().rfind("zip", 0), std::string::npos)
                << entry.path();
        // Nor beside the item, where it was being unpacked.
        for (const auto& entry : fs::directory_iterator(fDestination / "Sample"))
            EXPECT_NE(entry.path().filename().string().rfind(".velquor-unpack-", 0), 0u)
                << entry.path();
        // The partly unpacked item must not be left in place under its final name.
        EXPECT_FALSE(fs::exists(fDestination / "Sample/Big.bin"));
    }
}

TEST_F(Unattended, AClosedOutputPipeDoesNotStopTheInstallation)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Extra.txt", Meta("False", "User Selected"));
    std::string installer = package.Build();

    // As "installer --unattended | head -0": the reader is gone before the first line.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The read end is closed before the child starts, so its first write to standard output goes
    // into a pipe with no reader.
    close(pipeFds[0]);
    std::vector<std::string> args = {installer, "--unattended", "--destination",
                                     fDestination.Path()};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, leaving the child's copy as the only one.
    close(pipeFds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The run must end by exiting, not by a signal, and with status 0, with the last item placed.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Extra.txt"));
}

namespace
{

// Lines splits on '\n'. Empty lines inside the text are kept, but a final newline adds no empty
// last line, so "a\n\nb\n" gives {"a", "", "b"} and "" gives nothing.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST_F(Unattended, PlacesItemsLinksAndCustomFoldersAndLogsEveryStep)
{
    // Other tests of this program share the home folder: start from a clean menu.
    std::string home = scratch::Home();
    fs::remove_all(home + "/Applications");
    fs::remove_all(home + "/.config/Sample");
    fs::remove_all(home + "/.local/share/applications");
    fs::remove_all(home + "/.local/share/icons");
    // An older Tool already stands in `~/Applications`. Together with the save-replaced option, it
    // should end up in the product folder's `Saved Files`.
    scratch::WriteFile(home + "/Applications/Tool", "older tool\n");

    Package package(fWork.Path());
    BMessage& config = package.Config();
    config.ReplaceString(config::kLicense, "Terms.");
    config.AddBool(config::kOptSaveReplaced, true);
    config.AddString(config::kCompleteComments, "Enjoy.");
    BMessage folders;
    BMessage custom;
    // The custom folder "Sample Settings", named as the Docs item's destination, is made under
    // `~/.config/Sample` according to the checks below. It is set not to replace existing entries.
    custom.AddString(config::kCustomFolderName, "Sample Settings");
    custom.AddInt32(config::kCustomRootDir, 3006);
    custom.AddString(config::kCustomSubDir, "Sample");
    custom.AddBool(config::kCustomReplaceExisting, false);
    folders.AddMessage(config::kCustomFolderEntry, &custom);
    config.AddMessage(config::kCustomFolder, &folders);
    package.AddItem(fSources / "Tool", Meta("False", "Applications", "User Deskbar", "Replace"));
    package.AddItem(fSources / "Docs", Meta("False", "Sample Settings"));
    // Extra.txt gets a different deinstallable value. The log below expects the line saying the
    // de-installer will not remove it, and its file carries no InstallBy tag.
    BMessage keep = Meta("True", "User Selected");
    keep.ReplaceString(config::kDeinstallable, "true");
    package.AddItem(fSources / "Extra.txt", keep);
    std::string installer = package.Build();

    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::string folder = fDestination / "Sample";

    // Items where their keywords say, the replaced one saved, the link beside the menu.
    EXPECT_EQ(scratch::ReadFile(home + "/Applications/Tool"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(scratch::ReadFile(folder + "/Saved Files/Tool"), "older tool\n");
    EXPECT_TRUE(fs::exists(home + "/.config/Sample/Docs/Guide/intro.txt"));
    EXPECT_TRUE(fs::exists(folder + "/Extra.txt"));
    // In the applications folder the link is a desktop entry; the tool is no program (it
    // is not executable), so the entry opens it.
    std::string link = home + "/.local/share/applications/velquor-sample-tool.desktop";
    // The link is a regular `.desktop` file, not a symlink. Its URL line points at the placed
    // Tool, and it carries the InstallBy tag.
    ASSERT_TRUE(fs::is_regular_file(link));
    EXPECT_NE(scratch::ReadFile(link).find("\nURL=file://" + home + "/Applications/Tool\n"),
              std::string::npos)
        << scratch::ReadFile(link);
    BNode linkNode(link.c_str());
    std::string tag;
    EXPECT_EQ(linkNode.ReadAttrString("InstallBy", &tag), B_OK);
    BNode untagged((folder + "/Extra.txt").c_str());
    EXPECT_NE(untagged.ReadAttrString("InstallBy", &tag), B_OK);

    // The deinstaller, with its own configuration.
    std::string deinstaller = folder + "/Sample 1.0 Deinstaller";
    BMessage deinstallConfig;
    // The configuration resource is read from the placed deinstaller and unflattened. It names the
    // application, but its bootscript edit is off.
    LibAppResource resources(deinstaller.c_str(), B_READ_ONLY);
    size_t size = 0;
    std::vector<uint8> bytes =
        resources.FindResource(config::kConfigResourceType, config::kConfigResourceId, &size);
    ASSERT_EQ(deinstallConfig.Unflatten(bytes), B_OK);
    EXPECT_EQ(deinstallConfig.GetString(config::kAppName), "Sample");
    EXPECT_FALSE(deinstallConfig.GetBool(config::kEditBootscript));

    // The log, line by line after its header.
    std::vector<std::string> log = Lines(scratch::ReadFile(folder + "/Log"));
    // The log's header lines come before the "Installation Started" line. Everything after that
    // line is compared exactly and in order.
    auto started = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("\tInstallation Started: ", 0) == 0;
    });
    ASSERT_NE(started, log.end());
    std::vector<std::string> run(started + 1, log.end());
    std::vector<std::string> expected = {
        "\t\tInstalling : Tool",
        "\t\t\tExisting file saved.",
        "\t\t\tPlaced in " + home + "/Applications",
        "\t\t\tPlaced a link in " + home + "/.local/share/applications",
        "\t\tInstalling : Docs",
        "\t\t\tPlaced in " + home + "/.config/Sample",
        "\t\tInstalling : Extra.txt",
        "\t\t\tThis file will not be removed by the de-installer",
    };
    // The size check comes first, so the indexing below cannot run past the end of `run`.
    ASSERT_GE(run.size(), expected.size() + 1);
    for (size_t index = 0; index < expected.size(); index++)
        EXPECT_EQ(run[index], expected[index]);
    // The line right after the expected steps must start the Installation Complete entry.
    EXPECT_EQ(run[expected.size()].rfind("\tInstallation Complete: ", 0), 0u);
    EXPECT_EQ(log[0], "VELQUOR");
    EXPECT_NE(std::find(log.begin(), log.end(), "\tApplication : Sample"), log.end());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "\tReplaced files moved to " + folder + "/Saved Files"),
        log.end());
    EXPECT_NE(outcome.err.find("Installation successfully completed.\n\nEnjoy."),
              std::string::npos);
    fs::remove_all(home + "/Applications");
    fs::remove_all(home + "/.config/Sample");
    fs::remove_all(home + "/.local/share/applications");
    fs::remove_all(home + "/.local/share/icons");
}

TEST_F(Unattended, MissingDiskSpaceEndsWithThreeAndCreatesNothing)
{
    Package package(fWork.Path());
    BMessage& config = package.Config();
    config.AddBool(config::kReqDiskSpaceNeeded, true);
    config.AddBool(config::kReqDiskSpaceRequired, true);
    BMessage amount;
    // The requirement is 1e17 bytes, more than any volume has, and marked required. The run must
    // stop with status 3 before making the product folder.
    amount.AddDouble(config::kAmountValue, 1e17);
    config.AddMessage(config::kReqDiskSpaceAmount, &amount);
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();

    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(outcome.status, 3) << outcome.err;
    EXPECT_NE(outcome.err.find("Installation requires"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::is_empty(fDestination.Path()));
}

TEST_F(Unattended, SuggestedRequirementAbortsUnlessToldToContinue)
{
    Package package(fWork.Path());
    BMessage& config = package.Config();
    BMessage libraries;
    // The package lists a shared library that is not required and not present, so the requirement
    // is only suggested.
    libraries.AddBool(config::kSharedLibraryRequired, false);
    libraries.AddString(config::kSharedLibraryName, "libnothing-like-this.so.9");
    config.AddMessage(config::kReqSharedLibrary, &libraries);
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();

    // Nothing was installed: the status must not say "done".
    Outcome aborted = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    // Without `--requirements`, the suggestion is answered with Abort. The status is 5, not 0, and
    // nothing is made.
    EXPECT_EQ(aborted.status, 5) << aborted.err;
    EXPECT_NE(aborted.err.find("Answer: Abort"), std::string::npos) << aborted.err;
    EXPECT_TRUE(fs::is_empty(fDestination.Path()));

    // With `--requirements continue`, the same run answers Continue and installs.
    Outcome continued = RunProgram({installer, "--unattended", "--destination", fDestination.Path(),
                                    "--requirements", "continue"});
    EXPECT_EQ(continued.status, 0) << continued.err;
    EXPECT_NE(continued.err.find("Answer: Continue"), std::string::npos);
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
}

TEST_F(Unattended, ItemThatCannotBeUnpackedIsNamedInsteadOfSuccess)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Extra.txt", Meta("False", "User Selected"));
    std::string installer = package.Build();
    {
        // The second item's archive goes missing.
        LibAppResource resources(installer.c_str(), B_READ_WRITE);
        // The resource ID kItemResourceBase + 1 belongs to the second item added, Extra.txt.
        // Removing it leaves Tool packed and Extra.txt without an archive.
        ASSERT_EQ(
            resources.RemoveResource(config::kArchiveResourceType, config::kItemResourceBase + 1),
            B_OK);
    }
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    // The run reports status 4 and names Extra.txt instead of claiming success. Tool is still
    // placed, and the log records the failed extraction.
    EXPECT_EQ(outcome.status, 4) << outcome.err;
    EXPECT_EQ(outcome.err.find("Installation successfully completed."), std::string::npos);
    EXPECT_NE(outcome.err.find("could not be installed:\n\tExtra.txt"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
    std::string log = scratch::ReadFile(fDestination / "Sample/Log");
    EXPECT_NE(log.find("\t\tInstalling : Extra.txt\n\t\t\tUnable to extract Extra.txt\n"),
              std::string::npos);
}

TEST_F(Unattended, AnItemThatWasNotPlacedIsNeverLaunched)
{
    // The failed item's recorded path names a program that exists on this machine.
    std::string marker = fWork / "started";
    // If the Tool script is ever run, it creates the marker file, and the owner permissions make
    // it runnable.
    scratch::WriteFile(fSources / "Tool", "#!/bin/sh\ntouch '" + marker + "'\n");
    fs::permissions(fSources / "Tool", fs::perms::owner_all);
    Package package(fWork.Path());
    BMessage launch = Meta("False", "User Selected");
    launch.ReplaceString(config::kAutoLaunch, "True");
    package.AddItem(fSources / "Tool", 100, &launch, false);
    package.AddItem(fSources / "Extra.txt", Meta("False", "User Selected"));
    std::string installer = package.Build();

    // Tool asks for auto launch, and `--launch yes` would accept. The run ends with status 4 and
    // asks no launch question.
    Outcome outcome = RunProgram(
        {installer, "--unattended", "--destination", fDestination.Path(), "--launch", "yes"});
    EXPECT_EQ(outcome.status, 4) << outcome.err;
    EXPECT_EQ(outcome.err.find("Do you wish to run"), std::string::npos) << outcome.err;
    // A launched script gets 200 ms to create the marker before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Unattended, FailuresAreNamedAndTheRestartIsStillOffered)
{
    // The restart option is set. The first Tool item has no meta, while Extra.txt and a second
    // Tool item get the usual meta.
    Package package(fWork.Path());
    package.Config().AddBool(config::kCompleteRestart, true);
    package.AddItem(fSources / "Tool", 100, nullptr, false);
    package.AddItem(fSources / "Extra.txt", Meta("False", "User Selected"));
    BMessage tool = Meta("False", "User Selected");
    package.AddItem(fSources / "Tool", 100, &tool, false);
    std::string installer = package.Build();

    // Only Tool is selected, and `--restart no` answers the restart question.
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path(),
                                  "--select", "Tool", "--restart", "no"});
    // Tool is named as failed with status 4, but the restart notice and its two buttons still
    // appear, and Extra.txt is placed.
    EXPECT_EQ(outcome.status, 4) << outcome.err;
    EXPECT_NE(outcome.err.find("could not be installed:\n\tTool"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("The system needs to be restarted for the installation to take "
                               "effect."),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("[Restart Later] [Restart Now]"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Extra.txt"));
}

TEST_F(Unattended, ListEscapesTabsNewlinesAndBackslashes)
{
    std::string odd = "Odd\tname\\with\nbreak";
    scratch::WriteFile(fSources / odd, "odd\n");
    Package package(fWork.Path());
    package.AddItem(fSources / odd, Meta("False", "User Selected"));
    std::string installer = package.Build();
    Outcome outcome = RunProgram({installer, "--list"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // In the listed name, a tab becomes `\t`, a backslash `\\` and a newline `\n`. The line keeps
    // its six tab-separated fields, ending in one newline.
    EXPECT_EQ(outcome.out,
              "0\tOdd\\tname\\\\with\\nbreak\t100\tStandard,Minimum\tUser Selected\tNone\n");
}

TEST_F(Unattended, AMissingDeinstallerIsAFailureNotASuccess)
{
    Package package(fWork.Path());
    // The builder records the size of the deinstaller it packs; this one then goes missing.
    package.Config().AddInt32(config::kDeinstallerSize, 1000);
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();
    {
        LibAppResource resources(installer.c_str(), B_READ_WRITE);
        // The deinstaller's archive resource is removed after building, while the configuration
        // still records its size as 1000.
        ASSERT_EQ(
            resources.RemoveResource(config::kArchiveResourceType, config::kDeinstallerResourceId),
            B_OK);
    }
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    // The missing deinstaller is reported as an item that could not be installed, with status 4.
    // Tool is placed but no deinstaller is.
    EXPECT_EQ(outcome.status, 4) << outcome.err;
    EXPECT_EQ(outcome.err.find("Installation successfully completed."), std::string::npos);
    EXPECT_NE(outcome.err.find("could not be installed:\n\tSample 1.0 Deinstaller"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
    EXPECT_FALSE(fs::exists(fDestination / "Sample/Sample 1.0 Deinstaller"));
}

TEST_F(Unattended, AMountPointDestinationIsMeasuredOnItsOwnVolume)
{
    std::string small = fDestination / "small";
    fs::create_directories(small);
    // A 2 MiB tmpfs is mounted at a folder inside the destination. The test is skipped where
    // mounting is not allowed.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    Package package(fWork.Path());
    BMessage meta = Meta("False", "User Selected");
    package.AddItem(fSources / "Tool", 3 * 1024 * 1024, &meta);
    std::string installer = package.Build();

    Outcome outcome = RunProgram({installer, "--unattended", "--destination", small});
    EXPECT_EQ(outcome.status, 3) << outcome.err;
    EXPECT_NE(outcome.err.find("Installation requires"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::is_empty(small));
    ::umount(small.c_str());
}

TEST_F(Unattended, TheDefaultStandardFolderIsMadeAndEveryRunGoesThere)
{
    std::string applications = scratch::Home() + "/Applications";
    fs::remove_all(applications);
    Package package(fWork.Path());
    package.Config().AddString(config::kOptDefaultFolder, "Applications");
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();

    Outcome first = RunProgram({installer, "--unattended"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::exists(applications + "/Sample/Tool"));
    Outcome second = RunProgram({installer, "--unattended"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(fs::exists(applications + "/Sample/Tool"));
    EXPECT_FALSE(fs::exists(scratch::Home() + "/Sample"));
    fs::remove_all(applications);
}

TEST_F(Unattended, TheWindowWithoutADisplayExitsSixAndSuggestsUnattended)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    std::string installer = package.Build();
    // The getenv pointer can be overwritten by the setenv below, so its text is copied into `kept`
    // first.
    const char* display = std::getenv("DISPLAY");
    std::string kept = display != nullptr ? display : "";
    // DISPLAY is first set to a display that cannot be opened, then unset. It is restored only if
    // it was set before.
    setenv("DISPLAY", ":4711", 1);
    Outcome outcome = RunProgram({installer});
    unsetenv("DISPLAY");
    Outcome unset = RunProgram({installer});
    if (display != nullptr)
        setenv("DISPLAY", kept.c_str(), 1);

    // With a display that cannot be opened, the run exits with 6 and a single line that quotes the
    // display and points to `--unattended`.
    EXPECT_EQ(outcome.status, 6) << outcome.err;
    EXPECT_NE(outcome.err.find("cannot open the display \":4711\""), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("--unattended"), std::string::npos);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(unset.status, 6) << unset.err;
    EXPECT_NE(unset.err.find("DISPLAY is not set"), std::string::npos) << unset.err;
}

TEST_F(Unattended, ALinkWhereTheItemItselfStandsIsLoggedAsNotNeeded)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected", "User Selected"));
    package.AddItem(fSources / "Extra.txt", Meta("False", "Applications", "Applications"));
    std::string installer = package.Build();
    Outcome outcome = RunProgram({installer, "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string log = scratch::ReadFile(fDestination / "Sample/Log");
    // Each such link is logged as not needed in that folder, not as a user choice.
    EXPECT_NE(
        log.find("\t\tInstalling : Tool\n\t\t\tNo link needed in " + fDestination / "Sample\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("\t\t\tNo link needed in " + scratch::Home() + "/Applications\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("User desired not to place a link"), std::string::npos) << log;
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/Applications/Extra.txt"), "optional\n");
    fs::remove_all(scratch::Home() + "/Applications");
}

TEST_F(Unattended, AnInstallerOnAReadOnlyMountInstallsFully)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    package.AddItem(fSources / "Docs", Meta("False", "User Selected"));
    std::string installer = package.Build();
    std::string media = fWork / "media";
    fs::create_directories(media);
    // Room for the installer whatever the build makes of it (a sanitizer build is large).
    const std::string size = "size=" + std::to_string(fs::file_size(installer) + (16u << 20));
    if (::mount("tmpfs", media.c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    fs::copy_file(installer, media + "/installer");
    // The remount result is kept so the run happens only on a read-only medium.
    bool readOnly = ::mount(nullptr, media.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    Outcome outcome;
    if (readOnly)
        outcome = RunProgram(
            {media + "/installer", "--unattended", "--destination", fDestination.Path()});
    ::umount(media.c_str());
    if (!readOnly)
        GTEST_SKIP() << "cannot remount read-only here";
    // Installing from a read-only medium must still place every item and the deinstaller.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(scratch::ReadFile(fDestination / "Sample/Tool"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(scratch::ReadFile(fDestination / "Sample/Docs/Guide/intro.txt"), "Read me.\n");
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Sample 1.0 Deinstaller"));
}

TEST_F(Unattended, PackageWithoutADeinstallerInstallsAndSaysSo)
{
    Package package(fWork.Path());
    package.SetDeinstaller("");
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    Outcome outcome =
        RunProgram({package.Build(), "--unattended", "--destination", fDestination.Path()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(fDestination / "Sample/Tool"));
    EXPECT_FALSE(fs::exists(fDestination / "Sample/Sample 1.0 Deinstaller"));
    EXPECT_NE(outcome.err.find("Installation successfully completed.\n\nThis package has no "
                               "deinstaller."),
              std::string::npos)
        << outcome.err;
}

TEST_F(Unattended, CommandLineAsLinuxUsersExpectIt)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    const std::string installer = package.Build();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* out; // found on standard output
        const char* err; // found on standard error
    };
    const std::string fresh = fDestination / "fresh";
    const std::string orphan = fDestination / "no/such/folder";
    // Each case gives arguments, the expected status, and a text to find on standard output and on
    // standard error. An empty text always matches, because `find("")` returns 0.
    const Case cases[] = {
        {{"-h"}, 0, "--unattended", ""},
        {{"--version"}, 0, "Sample 1.0\nVelquor ", ""},
        {{"--unattended", "--target", fresh}, 0, "Made the destination folder", ""},
        {{"--unattended", "--destination", orphan}, 1, "", "is unusable"},
        {{"--unattended", "--destination", "/proc/velquor-nowhere"}, 1, "", "is unusable"},
    };
    for (const Case& one : cases) {
        std::vector<std::string> arguments{installer};
        arguments.insert(arguments.end(), one.arguments.begin(), one.arguments.end());
        Outcome outcome = RunProgram(arguments);
        // The last argument names each case in failure messages.
        SCOPED_TRACE(one.arguments.back());
        EXPECT_EQ(outcome.status, one.status) << outcome.err;
        EXPECT_NE(outcome.out.find(one.out), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(one.err), std::string::npos) << outcome.err;
    }
    // The `--target` case made the fresh folder and installed into it. The orphan case made
    // nothing.
    EXPECT_TRUE(fs::exists(fresh + "/Sample/Tool"));
    EXPECT_FALSE(fs::exists(orphan));
}

TEST_F(Unattended, CutOffInstallerAsksToBeDownloadedAgain)
{
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    const std::string installer = package.Build();
    const uint64 size = fs::file_size(installer);
    // The file is cut 100 bytes short. For a 50000-byte installer, the message must say "(49900 of
    // 50000 bytes)".
    fs::resize_file(installer, size - 100);
    const std::string expected = "the installer is incomplete (" + std::to_string(size - 100) +
                                 " of " + std::to_string(size) + " bytes): download it again";
    // Both installing and listing must detect the cut with status 2 and ask for a new download,
    // not blame the build.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{installer, "--unattended", "--destination", fDestination.Path()},
          std::vector<std::string>{installer, "--list"}}) {
        Outcome outcome = RunProgram(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[1];
        EXPECT_NE(outcome.err.find(expected), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("improperly built"), std::string::npos) << outcome.err;
    }
}

TEST_F(Unattended, ExistingProductFolderGoingToTheTrashIsSaid)
{
    // A product folder from an earlier install, holding `old.txt`, stands where the new one goes.
    ASSERT_TRUE(scratch::WriteFile(fDestination / "Sample/old.txt", "earlier\n"));
    Package package(fWork.Path());
    package.AddItem(fSources / "Tool", Meta("False", "User Selected"));
    Outcome outcome =
        RunProgram({package.Build(), "--unattended", "--destination", fDestination.Path()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The move to the Trash must be reported on standard output and in the new log, and `old.txt`
    // must be gone from the product folder.
    const std::string said =
        "Moved the existing folder '" + fDestination / "Sample" + "' to the Trash.";
    EXPECT_NE(outcome.out.find(said + "\n"), std::string::npos) << outcome.out;
    EXPECT_NE(scratch::ReadFile(fDestination / "Sample/Log").find(said), std::string::npos);
    EXPECT_FALSE(fs::exists(fDestination / "Sample/old.txt"));
}

TEST_F(Unattended, ItemWhoseDestinationIsTheInstallationFolderStaysWithoutAQuestionLogged)
{
    // The installation folder is ~/Applications itself, the item's standard destination.
    const std::string home = scratch::Home();
    fs::remove_all(home + "/Applications");
    Package package(fWork.Path());
    package.Config().ReplaceString(config::kOptCreatedFolder, "Applications");
    package.AddItem(fSources / "Tool", Meta("False", "Applications"));
    Outcome outcome = RunProgram({package.Build(), "--unattended", "--destination", home});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(scratch::ReadFile(home + "/Applications/Tool"), "#!/bin/sh\necho tool\n");
    const std::string log = scratch::ReadFile(home + "/Applications/Log");
    EXPECT_NE(log.find("\t\tInstalling : Tool\n"), std::string::npos) << log;
    // The item is placed there with no logged question about not placing it.
    EXPECT_EQ(log.find("User desired not to place item"), std::string::npos) << log;
    fs::remove_all(home + "/Applications");
}
