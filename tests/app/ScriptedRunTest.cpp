// The installer as scripts drive it: --status, --json event lines, --if-needed, the licence
// options, --dry-run and --log, run on a copy of the stub with a package in its resources.

#include "CommandLine.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "LibAppResource.h"
#include "InstallerFixture.h"
#include "Scratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace
{

using namespace installers;

// Every line of text as JSON; a line that does not parse fails the test.
std::vector<json> Lines(const std::string& text)
{
    std::vector<json> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // Parsing with exceptions off returns a discarded value instead of throwing; the failed
        // line is still pushed, so callers see the true count.
        json value = json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << line;
        lines.push_back(value);
    }
    return lines;
}

// SetUp adds the two items to the package; each test may change its configuration, but must call
// Build and set fInstaller before Install or Status, which both run that program.
class ScriptedRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (scratch::BuildDir().empty())
            GTEST_SKIP() << "run under CTest, which names the build folder";
        scratch::WriteFile(fSources / "Tool", "#!/bin/sh\necho tool\n");
        scratch::WriteFile(fSources / "Docs/intro.txt", "Read me.\n");
        fs::create_directories(fDestination.Path());
        fPackage.AddItem(fSources / "Tool", Meta("False", "User Selected"));
        fPackage.AddItem(fSources / "Docs", Meta("False", "User Selected"));
    }

    Outcome Install(std::vector<std::string> options)
    {
        // The options of each test follow the fixed unattended run and destination.
        std::vector<std::string> args{fInstaller, "--unattended", "--destination",
                                      fDestination.Path()};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args);
    }

    json Status()
    {
        // Status answers with exactly one JSON line; an empty answer gives a null value, so
        // lookups in the test fail as mismatches and do not crash.
        Outcome outcome = RunProgram({fInstaller, "--status", "--destination", fDestination.Path()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::vector<json> lines = Lines(outcome.out);
        EXPECT_EQ(lines.size(), 1u) << outcome.out;
        return lines.empty() ? json() : lines[0];
    }

    scratch::Dir fSources{"sources"};
    scratch::Dir fWork{"work"};
    scratch::Dir fDestination{"destination"};
    // Members are built in declaration order, so fWork must stay above fPackage, which takes its
    // path.
    Package fPackage{fWork.Path()};
    std::string fInstaller;
};

} // namespace

TEST_F(ScriptedRun, StatusFollowsTheInstallationAndNoticesChangedFiles)
{
    fInstaller = fPackage.Build();
    // Before any install, nothing is found, yet the product is still named from the package.
    json before = Status();
    EXPECT_EQ(before["installed"], false);
    EXPECT_EQ(before["product"], "Sample");
    EXPECT_TRUE(before["installation_folder"].is_null());

    ASSERT_EQ(Install({}).status, 0);
    std::string folder = fDestination / "Sample";
    json after = Status();
    EXPECT_EQ(after["installed"], true);
    EXPECT_EQ(after["installed_version"], "1.0");
    EXPECT_EQ(after["installation_folder"], folder);
    EXPECT_EQ(after["deinstaller"], folder + "/Sample 1.0 Deinstaller");
    EXPECT_EQ(after["intact"], true) << after.dump();
    // "digests" names the way intactness was checked; the test below shows "sizes-and-times" when
    // no digests were recorded.
    EXPECT_EQ(after["check"], "digests");
    EXPECT_FALSE(after["installation_id"].get<std::string>().empty());

    // Each change to an installed entry makes the installation not intact, and says where.
    struct Damage {
        std::function<void()> make;
        std::string problem;
    };
    // The damages build on each other on the same installation, and each pass checks only that its
    // own problem appears among the problems.
    const Damage damages[] = {
        // Same size, same time: only the content's digest tells.
        {[&] {
             const std::string tool = folder + "/Tool";
             const auto time = fs::last_write_time(tool);
             std::string text = scratch::ReadFile(tool);
             // For the text "#!/bin/sh\necho tool\n", size-2 is the final "l" of "tool"; xor with
             // 0x20 makes it "L", so the size stays the same, and the old time is set back below.
             text[text.size() - 2] ^= 0x20;
             scratch::WriteFile(tool, text);
             fs::last_write_time(tool, time);
         },
         "changed " + folder + "/Tool"},
        {[&] { scratch::WriteFile(folder + "/Docs/intro.txt", "Read me!\n"); },
         "changed " + folder + "/Docs/intro.txt"},
        {[&] { fs::remove(folder + "/Tool"); }, "missing " + folder + "/Tool"},
    };
    for (const Damage& damage : damages) {
        damage.make();
        // The third damage removes Tool, which was already changed, and status then reports it as
        // missing.
        json damaged = Status();
        EXPECT_EQ(damaged["intact"], false);
        EXPECT_NE(std::find(damaged["problems"].begin(), damaged["problems"].end(), damage.problem),
                  damaged["problems"].end())
            << damaged.dump();
    }
}

TEST_F(ScriptedRun, StatusComparesSizesAndTimesWhereNoDigestsWereRecorded)
{
    fInstaller = fPackage.Build();
    ASSERT_EQ(Install({}).status, 0);
    const std::string folder = fDestination / "Sample";
    const std::string deinstaller = folder + "/Sample 1.0 Deinstaller";
    // The records of an installation made before digests were kept.
    {
        BMessage records(0);
        // The records are read from the configuration in the deinstaller's resources; removing the
        // digests and writing them back under the same type, id and name makes them look like
        // records from before digests were kept.
        ASSERT_EQ(LoadConfiguration(&records, deinstaller.c_str()), B_OK);
        ASSERT_TRUE(records.HasString(config::kRecordInstalledDigest));
        records.RemoveName(config::kRecordInstalledDigest);
        std::vector<uint8> bytes = records.Flatten();
        LibAppResource resources(deinstaller.c_str(), B_READ_WRITE);
        ASSERT_EQ(resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                        bytes.data(), bytes.size(), config::kConfigResourceName),
                  B_OK);
        // The resource is written back into the deinstaller file itself, which the next Status
        // then reads.
        ASSERT_EQ(resources.SyncInPlace(), B_OK);
    }
    json status = Status();
    EXPECT_EQ(status["check"], "sizes-and-times") << status.dump();
    // "Read me!" is as long as "Read me.", so the size is the same and only the file's time can
    // show the change.
    scratch::WriteFile(folder + "/Docs/intro.txt", "Read me!\n");
    status = Status();
    EXPECT_EQ(status["check"], "sizes-and-times");
    EXPECT_NE(std::find(status["problems"].begin(), status["problems"].end(),
                        "changed " + folder + "/Docs/intro.txt"),
              status["problems"].end())
        << status.dump();
}

TEST_F(ScriptedRun, StatusFindsAnInstallationFolderMovedToAnotherDestination)
{
    fInstaller = fPackage.Build();
    ASSERT_EQ(Install({}).status, 0);
    scratch::Dir elsewhere("elsewhere");
    fs::create_directories(elsewhere.Path());
    fs::rename(fDestination / "Sample", elsewhere / "Sample");
    Outcome outcome =
        RunProgram({fInstaller, "--status", "--destination", elsewhere.Path()});
    // at(0) throws if no line came out, which fails the test.
    json moved = Lines(outcome.out).at(0);
    EXPECT_EQ(moved["installation_folder"], elsewhere / "Sample");
    EXPECT_EQ(moved["intact"], true) << moved.dump();
    // More than the two items: entries inside Docs are counted as well.
    EXPECT_GT(moved["entries"].get<int>(), 2);
}

TEST_F(ScriptedRun, IfNeededInstallsOnceAndRepairsWhatChanged)
{
    fInstaller = fPackage.Build();
    struct Step {
        std::function<void()> before;
        bool changed;
    };
    std::string folder = fDestination / "Sample";
    // The steps run in turn on the same destination, so each one finds what the previous one left.
    const Step steps[] = {
        {[] {}, true},  // fresh
        {[] {}, false}, // already there, intact
        {[&] { fs::remove(folder + "/Docs/intro.txt"); }, true}, // repaired
        {[] {}, false},
    };
    for (const Step& step : steps) {
        step.before();
        Outcome outcome = Install({"--if-needed", "--json"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::vector<json> lines = Lines(outcome.out);
        ASSERT_FALSE(lines.empty());
        // The result is the last event line; when something changed it lists both items as
        // installed.
        const json& result = lines.back();
        EXPECT_EQ(result["event"], "result");
        EXPECT_EQ(result["changed"], step.changed) << outcome.out;
        EXPECT_EQ(result["installation_folder"], folder);
        EXPECT_EQ(result["installed"].size(), step.changed ? 2u : 0u);
        // People's words go to standard error only.
        EXPECT_EQ(outcome.err.find("is already installed") != std::string::npos, !step.changed)
            << outcome.err;
    }
    EXPECT_EQ(scratch::ReadFile(folder + "/Docs/intro.txt"), "Read me.\n");
}

TEST_F(ScriptedRun, LicenceThatMustBeAcceptedNeedsTheFlag)
{
    fPackage.Config().AddBool(config::kLicenseMustBeAccepted, true);
    fInstaller = fPackage.Build();

    Outcome license = RunProgram({fInstaller, "--print-license"});
    EXPECT_EQ(license.status, 0);
    EXPECT_EQ(license.out, "Use it well.\n");

    Outcome refused = Install({"--json"});
    // Exit status 64 for the refused licence also appears in the final JSON line below.
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("--accept-license"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(fDestination / "Sample"));
    EXPECT_EQ(Lines(refused.out).back()["status"], 64);

    std::string extraLog = fWork / "install.log";
    Outcome accepted = Install({"--accept-license", "--log", extraLog});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    std::string log = scratch::ReadFile(fDestination / "Sample/Log");
    EXPECT_NE(log.find("License accepted with --accept-license."), std::string::npos) << log;
    // The extra log holds exactly what was written to the installation's own Log.
    EXPECT_EQ(scratch::ReadFile(extraLog), log);
}

TEST_F(ScriptedRun, LogFileIsWrittenWhenThePackageKeepsNoLog)
{
    // With the package's log off, no Log is kept in the folder, but --log still gets the full log.
    fPackage.Config().ReplaceBool(config::kOptLog, false);
    fInstaller = fPackage.Build();
    std::string extraLog = fWork / "install.log";
    ASSERT_EQ(Install({"--log", extraLog}).status, 0);
    EXPECT_FALSE(fs::exists(fDestination / "Sample/Log"));
    std::string log = scratch::ReadFile(extraLog);
    EXPECT_NE(log.find("Installing : Tool"), std::string::npos) << log;
    EXPECT_NE(log.find("Installation Complete"), std::string::npos) << log;
}

TEST_F(ScriptedRun, DryRunNamesWhatWouldChangeAndChangesNothing)
{
    // An item for the desktop, where an entry of its name is already.
    scratch::WriteFile(fSources / "Extra.txt", "new\n");
    fPackage.AddItem(fSources / "Extra.txt", Meta("False", "Desktop"));
    fPackage.Config().AddBool(config::kOptSaveReplaced, true);
    fInstaller = fPackage.Build();
    std::string desktopEntry = scratch::Home() + "/Desktop/Extra.txt";
    // The desktop file exists before the snapshot, so a replace action is planned and the snapshot
    // includes it.
    scratch::WriteFile(desktopEntry, "mine\n");
    // Something of the installation folder's name is there already: it would be trashed.
    scratch::WriteFile(fDestination / "Sample/old.txt", "old\n");
    auto before = Snapshot(scratch::Root());

    Outcome human = Install({"--dry-run"});
    EXPECT_EQ(human.status, 0) << human.err;
    EXPECT_NE(human.out.find("trash"), std::string::npos) << human.out;

    Outcome machine = Install({"--dry-run", "--json"});
    EXPECT_EQ(machine.status, 0) << machine.err;
    std::vector<json> lines = Lines(machine.out);
    // A dry run with --json gives exactly two lines: the plan and then the result.
    ASSERT_EQ(lines.size(), 2u) << machine.out;
    const json& plan = lines[0];
    EXPECT_EQ(plan["event"], "plan");
    std::string folder = fDestination / "Sample";
    std::vector<std::string> actions;
    for (const json& action : plan["actions"])
        actions.push_back(action.dump());
    const json expected[] = {
        {{"action", "trash"}, {"path", folder}, {"detail", nullptr}},
        {{"action", "create"}, {"path", folder + "/Tool"}, {"detail", nullptr}},
        {{"action", "create"}, {"path", folder + "/Docs"}, {"detail", nullptr}},
        {{"action", "replace"},
         {"path", desktopEntry},
         {"detail", "saved to " + folder + "/Saved Files/Extra.txt"}},
    };
    for (const json& action : expected)
        EXPECT_NE(std::find(actions.begin(), actions.end(), action.dump()), actions.end())
            << action.dump() << "\n"
            << machine.out;
    EXPECT_EQ(plan["bytes_needed"].get<int64_t>() >= 300, true);
    EXPECT_EQ(lines[1]["changed"], false);
    // The whole scratch root is unchanged, down to the existing desktop file and old.txt.
    EXPECT_EQ(Snapshot(scratch::Root()), before);
}

TEST_F(ScriptedRun, DamagedInstallerStatusExitsTwo)
{
    // Without a configuration resource, status can report nothing and exits 2 with only a message
    // on standard error.
    fInstaller = fPackage.BuildWithoutConfiguration();
    Outcome outcome = RunProgram({fInstaller, "--status"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("Error obtaining configuration in installer"), std::string::npos) << outcome.err;
}

TEST(ScriptedCommandLine, ScriptOptionsParseAndRefuseWhatDoesNotBelong)
{
    struct Case {
        std::vector<const char*> args;
        CommandLine::Mode mode;
        std::string error;   // part of the error, for kUsage
        // Flags are written in this fixed order so that a single string comparison checks all four
        // at once.
        std::string flags;   // j(son) i(f-needed) a(ccept) d(ry-run), in that order
        std::string logFile;
        std::string destination;
    };
    const Case cases[] = {
        {{"--unattended", "--json", "--if-needed"}, CommandLine::kUnattended, "", "ji", "", ""},
        {{"--unattended", "--accept-license", "--log", "x.log"}, CommandLine::kUnattended, "", "a",
         "x.log", ""},
        {{"--unattended", "--log=y.log", "--dry-run"}, CommandLine::kUnattended, "", "d", "y.log",
         ""},
        {{"--dry-run", "--json", "--destination", "/d"}, CommandLine::kUnattended, "", "jd", "",
         "/d"},
        {{"--unattended", "--log"}, CommandLine::kUsage, "--log needs a value", "", "", ""},
        {{"--unattended", "--json=yes"}, CommandLine::kUsage, "unknown option --json", "", "", ""},
        {{"--status"}, CommandLine::kStatus, "", "", "", ""},
        {{"--status", "--json", "--destination=/opt"}, CommandLine::kStatus, "", "", "", "/opt"},
        {{"--status", "--if-needed"}, CommandLine::kUsage, "unknown option --if-needed", "", "",
         ""},
        {{"--status", "--destination"}, CommandLine::kUsage, "needs a value", "", "", ""},
        {{"--print-license"}, CommandLine::kPrintLicense, "", "", "", ""},
        {{"--print-license", "extra"}, CommandLine::kUsage, "unexpected argument", "", "", ""},
        {{"--json"}, CommandLine::kUsage, "unknown option --json", "", "", ""},
    };
    for (const Case& item : cases) {
        // argv[0] is the program name, as the parser expects.
        std::vector<const char*> argv{"installer"};
        argv.insert(argv.end(), item.args.begin(), item.args.end());
        CommandLine line(int(argv.size()), argv.data());
        // The label names the first and last option, enough to tell the cases apart in a failure.
        std::string label = item.args.front() + std::string(" ") + item.args.back();
        EXPECT_EQ(line.GetMode(), item.mode) << label;
        // For a usage error only part of the message is checked; the other fields do not apply.
        if (item.mode == CommandLine::kUsage) {
            EXPECT_NE(line.Error().find(item.error), std::string::npos) << label << ": " << line.Error();
            continue;
        }
        std::string flags = std::string(line.Json() ? "j" : "") + (line.IfNeeded() ? "i" : "") +
                            (line.AcceptLicense() ? "a" : "") + (line.DryRun() ? "d" : "");
        EXPECT_EQ(flags, item.flags) << label;
        EXPECT_EQ(line.LogFile(), item.logFile) << label;
        EXPECT_EQ(line.Destination(), item.destination) << label;
    }
}
