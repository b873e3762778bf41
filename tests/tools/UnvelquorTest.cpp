// The deinstaller: the built Unvelquor, configured like an installation would, run over
// scratch folders; and its planning used directly.
#include "Deinstaller.h"
#include "RemovalTexts.h"

#include "../lib/TestMount.h"
#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "FindDirectory.h"
#include "InstallJournal.h"
#include "LibAppResource.h"
#include "Message.h"
#include "Node.h"
#include "Path.h"
#include "Scratch.h"
#include "TreeOps.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// Written as InstallBy on placed entries and given as VQC:tag in the configuration. An entry whose
// InstallBy differs is kept, as the other-installation test shows.
constexpr const char* kTag = "Example;1.0;2026-01-01;Maker;help@example.com;";
// Marks the boot-script section as #BEGIN_ and #END_ lines. It is also given as the boot-script
// tag in the configuration so the deinstaller can find that section.
constexpr const char* kScriptTag = "MAKER_EXAMPLE";

// Empty when there is no build folder. Callers then skip their test.
std::string BuiltDeinstaller()
{
    const std::string build = scratch::BuildDir();
    return build.empty() ? std::string() : build + "/tools/unvelquor/Unvelquor";
}

// Single-quotes text for the shell, turning each ' into '\'' (close, escaped quote, reopen). For
// example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with the given raw argument text through the shell. Both output files are read and
// then removed, so they never show up as entries in a later comparison of work. The status is -1
// when the run did not exit normally.
Result RunProgram(const std::string& program, const std::string& arguments,
                  const scratch::Dir& work)
{
    const std::string out = work / ".out";
    const std::string err = work / ".err";
    // Without a display the deinstaller never opens its window.
    const int raw =
        std::system(("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(program) + " " + arguments +
                     " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null")
                        .c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = scratch::ReadFile(out);
    result.err = scratch::ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// Sets the InstallBy string attribute. Passing a different value makes the entry look placed by
// another installation.
void Tag(const std::string& path, const std::string& value = kTag)
{
    BNode node(path.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK) << path;
    ASSERT_EQ(node.WriteAttrString("InstallBy", &value), B_OK) << path;
}

// With create set to true, find_directory makes the user boot folder if it is missing. The result
// is the path of name inside it.
std::string BootScript(const char* name)
{
    BPath folder;
    EXPECT_EQ(find_directory(B_USER_BOOT_DIRECTORY, &folder, true), B_OK);
    return std::string(folder.Path()) + "/" + name;
}

// Writes message as the configuration resource of the program at path.
void Configure(const std::string& path, const BMessage& message)
{
    // The message is flattened into bytes and stored as the configuration resource of the program
    // file. Sync writes it out, so a later run of that program reads it back.
    std::vector<uint8> bytes;
    ASSERT_EQ(message.Flatten(&bytes), B_OK);
    LibAppResource resources(path.c_str(), B_READ_WRITE);
    ASSERT_TRUE(resources.IsAttached());
    ASSERT_EQ(resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                    bytes.data(), bytes.size(), config::kConfigResourceName),
              B_OK);
    ASSERT_EQ(resources.Sync(), B_OK);
}

// The name and version appear in the deinstaller's texts, such as "Example 1.0 Deinstaller".
// Boot-script editing is on with kScriptTag and setup-environment editing is off. An empty
// installFolder is used by the planning tests that have no installation folder.
BMessage BaseConfiguration(const std::string& installFolder)
{
    BMessage message(0);
    message.AddString(config::kAppName, "Example");
    message.AddString(config::kVersion, "1.0");
    message.AddBool(config::kEditBootscript, true);
    message.AddString(config::kEditBootscriptTag, kScriptTag);
    message.AddBool(config::kEditSetupEnv, false);
    message.AddString("VQC:install_folder", installFolder);
    message.AddString("VQC:tag", kTag);
    return message;
}

// Every entry below root, links as themselves, with file contents and link targets.
std::vector<std::string> Describe(const std::string& root)
{
    std::vector<std::string> lines;
    // A missing root gives an empty list rather than an error.
    if (!fs::exists(fs::symlink_status(root)))
        return lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        // The link test comes first because is_directory follows links. A link to a folder, such
        // as Gone, is therefore listed as "Gone -> target" and never as a folder.
        if (it->is_symlink())
            lines.push_back(relative + " -> " + fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            lines.push_back(relative + "/");
        else
            lines.push_back(relative + ": " + scratch::ReadFile(it->path().string()));
    }
    // Sorted so two descriptions compare equal whatever order the iterator gives.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// An installation over scratch folders: what was there before, what it placed (tagged),
// what changed since, its folder with a configured deinstaller, and a boot-script section.
class Installation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fProgram = BuiltDeinstaller();
        // Each test of this fixture is skipped when the built program is missing.
        if (fProgram.empty() || !fs::exists(fProgram))
            GTEST_SKIP() << "the built Unvelquor is not available";

        // Before the installation.
        scratch::WriteFile(fDest / "untouched.txt", "mine");
        // Shared already holds a user file. Although it is later tagged and recorded as placed,
        // the plan keeps it while that file is inside.
        scratch::WriteFile(fDest / "Shared/user.txt", "user data");
        // The outside folder holds the target of the placed link. Nothing in it may be removed or
        // changed.
        scratch::WriteFile(fOutside / "victim.txt", "outside");
        scratch::WriteFile(fOutside / "inner.txt", "outside inner");
        scratch::WriteFile(BootScript("UserBootscript"), "echo before\n");
        // Snapshots of the destination, the outside folder and the boot script before
        // installation, which the removal tests compare against.
        fBefore = Describe(fDest.Path());
        fOutsideBefore = Describe(fOutside.Path());
        fScriptBefore = scratch::ReadFile(BootScript("UserBootscript"));

        // The installation: a replaced file saved, placed entries tagged.
        const std::string installFolder = fPlace / "Example";
        const std::string saved = installFolder + "/Saved Files/untouched.txt";
        fs::create_directories(installFolder + "/Saved Files");
        // The user's original is moved into Saved Files before the installed file is written in
        // its place. Restoring it must bring back the content "mine".
        fs::rename(fDest / "untouched.txt", saved);
        scratch::WriteFile(fDest / "untouched.txt", "installed over");
        scratch::WriteFile(fDest / "app", "program");
        scratch::WriteFile(fDest / "replaced", "installed");
        scratch::WriteFile(fDest / "Folder/sub/file", "deep");
        scratch::WriteFile(fDest / "Folder/top", "top");
        scratch::WriteFile(fDest / "Shared/placed.txt", "placed");
        scratch::WriteFile(fDest / "Gone/inner.txt", "placed inner");
        fs::create_symlink(fOutside / "victim.txt", fDest / "link");
        scratch::WriteFile(installFolder + "/Log", "log");
        // Folders are recorded along with their contents and the link, and each is tagged.
        std::vector<std::string> placed = {fDest / "untouched.txt",     fDest / "app",
                                           fDest / "replaced",          fDest / "Folder",
                                           fDest / "Folder/sub",        fDest / "Folder/sub/file",
                                           fDest / "Folder/top",        fDest / "Shared",
                                           fDest / "Shared/placed.txt", fDest / "Gone",
                                           fDest / "Gone/inner.txt",    fDest / "link"};
        for (const std::string& path : placed)
            Tag(path);
        // Appends the installation's tagged section to the boot script. Removal must give back
        // exactly the text from before.
        scratch::WriteFile(BootScript("UserBootscript"), fScriptBefore + "#BEGIN_" + kScriptTag +
                                                             "\necho example\n#END_" + kScriptTag +
                                                             "\n");

        // Since the installation: one file replaced by the user's, one folder by a link to
        // a folder holding an entry with the same tag.
        scratch::WriteFile(fDest / "replaced", "replaced by the user");
        // Without InstallBy the user's replacement no longer carries the installation's tag, so it
        // is kept.
        BNode(std::string(fDest / "replaced").c_str()).RemoveAttr("InstallBy");
        fs::remove_all(fDest / "Gone");
        // Gone becomes a link to the outside folder. inner.txt there is given the same tag, so
        // Gone/inner.txt is still recorded and matches through the link. The deinstaller must
        // still leave it alone.
        fs::create_symlink(fOutside.Path(), fDest / "Gone");
        Tag(fOutside / "inner.txt");
        // Taken again after the link and the tag are made, so the removal tests compare against
        // the state just before the deinstaller runs.
        fOutsideBefore = Describe(fOutside.Path());

        // Each placed path is recorded, plus one saved/saved_from pair naming the copy in Saved
        // Files and the place it came from.
        BMessage message = BaseConfiguration(installFolder);
        for (const std::string& path : placed)
            message.AddString("VQC:installed", path);
        message.AddString("VQC:saved", saved);
        message.AddString("VQC:saved_from", fDest / "untouched.txt");

        // The deinstaller lies inside the installation folder, so a full removal also removes the
        // program itself.
        fDeinstaller = installFolder + "/Example 1.0 Deinstaller";
        fs::copy_file(fProgram, fDeinstaller);
        Configure(fDeinstaller, message);
        // An identically configured copy outside the installation folder. It can run again after
        // the first copy has removed itself.
        fSecondCopy = fWork / "second";
        fs::copy_file(fDeinstaller, fSecondCopy);
        fInstallFolder = installFolder;
    }

    // The state before installation plus the two changes the user made afterwards, which must
    // survive removal. untouched.txt appears already in fBefore with its restored content.
    std::vector<std::string> Expected() const
    {
        std::vector<std::string> expected = fBefore;
        expected.push_back("replaced: replaced by the user");
        expected.push_back("Gone -> " + fOutside.Path());
        std::sort(expected.begin(), expected.end());
        return expected;
    }

    scratch::Dir fWork{"unvelquor-work"};
    scratch::Dir fDest{"unvelquor-dest"};
    scratch::Dir fOutside{"unvelquor-outside"};
    scratch::Dir fPlace{"unvelquor-place"};
    std::string fProgram;
    std::string fDeinstaller;
    std::string fSecondCopy;
    std::string fInstallFolder;
    std::vector<std::string> fBefore;
    std::vector<std::string> fOutsideBefore;
    std::string fScriptBefore;
};

TEST_F(Installation, ListPrintsThePlanAndChangesNothing)
{
    const std::vector<std::string> placedState = Describe(fDest.Path());
    // --list prints one line per planned action, beginning "remove", "keep" or "restore".
    Result result = RunProgram(fDeinstaller, "--list", fWork);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("remove " + fDest / "Folder/sub/file\n"), std::string::npos);
    EXPECT_NE(result.out.find("remove " + fDest / "link\n"), std::string::npos);
    EXPECT_NE(result.out.find("keep " + fDest / "replaced\n"), std::string::npos);
    EXPECT_NE(result.out.find("keep " + fDest / "Shared\n"), std::string::npos);
    EXPECT_NE(result.out.find("restore " + fInstallFolder + "/Saved Files/untouched.txt -> " +
                              fDest / "untouched.txt\n"),
              std::string::npos);
    // A placed folder replaced by a link is kept as a link; nothing is reached through it.
    EXPECT_NE(result.out.find("keep " + fDest / "Gone\n"), std::string::npos);
    // No output line names anything below Gone, so nothing was planned through the link.
    EXPECT_EQ(result.out.find("Gone/"), std::string::npos) << result.out;
    // Deepest first: a folder's contents come before it.
    EXPECT_LT(result.out.find("remove " + fDest / "Folder/sub\n"),
              result.out.find("remove " + fDest / "Folder\n"));
    // Listing leaves the destination and the program untouched.
    EXPECT_EQ(Describe(fDest.Path()), placedState);
    EXPECT_TRUE(fs::exists(fDeinstaller));
}

TEST_F(Installation, UnattendedRemovalLeavesTheTreeAsBefore)
{
    Result result = RunProgram(fDeinstaller, "--unattended", fWork);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Describe(fDest.Path()), Expected());
    // The saved original replaced the installed file.
    EXPECT_EQ(scratch::ReadFile(fDest / "untouched.txt"), "mine");
    EXPECT_EQ(Describe(fOutside.Path()), fOutsideBefore);
    EXPECT_EQ(scratch::ReadFile(BootScript("UserBootscript")), fScriptBefore);
    // The installation folder goes with its Log, Saved Files and the deinstaller, leaving the
    // placement folder empty.
    EXPECT_FALSE(scratch::Exists(fInstallFolder));
    EXPECT_TRUE(Describe(fPlace.Path()).empty());
}

TEST_F(Installation, SecondRunReportsNothingLeft)
{
    ASSERT_EQ(RunProgram(fDeinstaller, "--unattended", fWork).status, 0);
    // The second copy runs after the first has removed everything. It only reports and changes
    // nothing.
    Result second = RunProgram(fSecondCopy, "--unattended", fWork);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("Nothing of Example 1.0 is left to remove."), std::string::npos)
        << second.out;
    EXPECT_EQ(Describe(fDest.Path()), Expected());
}

TEST_F(Installation, WithoutRestoreTheSavedEntryAndFolderStay)
{
    // With --restore no, the installed untouched.txt is removed and not replaced. The saved copy
    // stays in Saved Files, which keeps that folder while the deinstaller and Log are removed.
    Result result = RunProgram(fDeinstaller, "--unattended --restore no", fWork);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(scratch::Exists(fDest / "untouched.txt"));
    EXPECT_EQ(scratch::ReadFile(fInstallFolder + "/Saved Files/untouched.txt"), "mine");
    EXPECT_FALSE(scratch::Exists(fDeinstaller));
    EXPECT_FALSE(scratch::Exists(fInstallFolder + "/Log"));
}

TEST_F(Installation, CommandLineFaultsAreUsageErrorsAndNoDisplayIsSix)
{
    // The window is wanted, but there is no display (the runs have no DISPLAY).
    Result window = RunProgram(fDeinstaller, "", fWork);
    // Without arguments the window is wanted, and with no display the exit status is 6 with a hint
    // to use --unattended.
    EXPECT_EQ(window.status, 6);
    EXPECT_NE(window.err.find("no display; use --unattended"), std::string::npos) << window.err;
    // An unknown option and a --restore value other than yes or no both give status 64.
    EXPECT_EQ(RunProgram(fDeinstaller, "--bogus", fWork).status, 64);
    EXPECT_EQ(RunProgram(fDeinstaller, "--unattended --restore maybe", fWork).status, 64);
    // None of these failing runs removed anything.
    EXPECT_TRUE(scratch::Exists(fDest / "app"));
}

TEST_F(Installation, HelpAndVersionAnswerWithStatusZero)
{
    for (const char* option : {"--help", "-h"}) {
        Result help = RunProgram(fDeinstaller, option, fWork);
        EXPECT_EQ(help.status, 0) << option;
        EXPECT_NE(help.out.find("--unattended [--restore yes|no]"), std::string::npos) << help.out;
    }
    Result version = RunProgram(fDeinstaller, "--version", fWork);
    EXPECT_EQ(version.status, 0) << version.err;
    // A starts-with test. The version output begins with the product line and then the Velquor
    // line, whose version is not checked.
    EXPECT_EQ(version.out.rfind("Example 1.0 Deinstaller\nVelquor ", 0), 0u) << version.out;
    EXPECT_TRUE(scratch::Exists(fDest / "app"));
}

// A bare copy without a configuration resource exits with status 1 and the installer's
// configuration error text. It does not remove itself.
TEST(Unvelquor, WithoutConfigurationReportsTheInstallerError)
{
    const std::string program = BuiltDeinstaller();
    if (program.empty() || !fs::exists(program))
        GTEST_SKIP() << "the built Unvelquor is not available";
    scratch::Dir work("unvelquor-bare");
    fs::copy_file(program, work / "bare");
    Result result = RunProgram(work / "bare", "--unattended", work);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(kConfigurationErrorText), std::string::npos) << result.err;
    EXPECT_TRUE(scratch::Exists(work / "bare"));
}

TEST(Deinstaller, AcceptsOnlyPlainAbsolutePaths)
{
    // Only absolute paths with no "." or ".." component are accepted. Names that merely start or
    // end with dots, such as "..b" or "c.", pass.
    EXPECT_TRUE(Deinstaller::IsAcceptablePath("/a/b c/d"));
    EXPECT_TRUE(Deinstaller::IsAcceptablePath("/a/..b/c."));
    EXPECT_FALSE(Deinstaller::IsAcceptablePath(""));
    EXPECT_FALSE(Deinstaller::IsAcceptablePath("a/b"));
    EXPECT_FALSE(Deinstaller::IsAcceptablePath("/a/../b"));
    EXPECT_FALSE(Deinstaller::IsAcceptablePath("/a/./b"));
    EXPECT_FALSE(Deinstaller::IsAcceptablePath("/a/.."));
}

TEST(Deinstaller, RefusesPathsLeavingTheirFolderAndReportsFailure)
{
    scratch::Dir dest("deinstaller-dest");
    scratch::Dir other("deinstaller-other");
    scratch::WriteFile(other / "victim", "keep me");
    scratch::WriteFile(dest / "own", "placed");
    Tag(other / "victim");
    Tag(dest / "own");
    fs::create_directories(dest / "sub");
    BMessage message = BaseConfiguration(std::string());
    // After the ".." components are resolved, this path leaves dest for the other folder's victim.
    message.AddString("VQC:installed",
                      dest / "sub/../../" + fs::path(other.Path()).filename().string() + "/victim");
    message.AddString("VQC:installed", "relative/own");
    message.AddString("VQC:installed", dest / "own");
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    // The escaping path and the relative one are both refused and each counted as a failure. Only
    // dest/own is planned.
    deinstaller.Plan();
    ASSERT_EQ(deinstaller.RemoveList(), std::vector<std::string>{dest / "own"});
    EXPECT_EQ(deinstaller.Failures().size(), 2u);
    // Run still removes the planned entry but returns false because of the refused records.
    EXPECT_FALSE(deinstaller.Run(true));
    EXPECT_EQ(scratch::ReadFile(other / "victim"), "keep me");
    EXPECT_FALSE(scratch::Exists(dest / "own"));
}

TEST(Deinstaller, KeepsEntriesTaggedByAnotherInstallation)
{
    scratch::Dir dest("deinstaller-other-tag");
    scratch::WriteFile(dest / "file", "other");
    // A different InstallBy value marks the entry as another installation's.
    Tag(dest / "file", "Other;2.0;;;;");
    BMessage message = BaseConfiguration(std::string());
    message.AddString("VQC:installed", dest / "file");
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    deinstaller.Plan();
    EXPECT_TRUE(deinstaller.RemoveList().empty());
    EXPECT_EQ(deinstaller.KeepList(), std::vector<std::string>{dest / "file"});
    // Keeping an entry is not a failure, so Run returns true.
    EXPECT_TRUE(deinstaller.Run(true));
    EXPECT_TRUE(scratch::Exists(dest / "file"));
}

TEST(Deinstaller, RestoresOnlyTheChosenSavedEntries)
{
    scratch::Dir dest("deinstaller-restore");
    scratch::WriteFile(dest / "Saved Files/a", "old a");
    scratch::WriteFile(dest / "Saved Files/b", "old b");
    scratch::WriteFile(dest / "occupied", "someone else's");
    scratch::WriteFile(dest / "Saved Files/c", "old c");
    BMessage message = BaseConfiguration(std::string());
    for (const char* name : {"a", "b", "c"}) {
        message.AddString("VQC:saved", dest / "Saved Files/" + name);
        // The place c came from is occupied by someone else's file, so c stays in Saved Files.
        // Only a and b are planned for restoring.
        message.AddString("VQC:saved_from", dest / (name == std::string("c") ? "occupied" : name));
    }
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    deinstaller.Plan();
    ASSERT_EQ(deinstaller.RestoreList().size(), 2u);
    EXPECT_EQ(deinstaller.KeepList(), std::vector<std::string>{dest / "Saved Files/c"});
    // One choice per restore entry, in record order: a is restored and b is left in Saved Files.
    EXPECT_TRUE(deinstaller.Run(std::vector<bool>{true, false}));
    EXPECT_EQ(scratch::ReadFile(dest / "a"), "old a");
    EXPECT_FALSE(scratch::Exists(dest / "b"));
    EXPECT_EQ(scratch::ReadFile(dest / "Saved Files/b"), "old b");
    EXPECT_EQ(scratch::ReadFile(dest / "occupied"), "someone else's");
}

TEST(Deinstaller, SummaryNamesTopLevelEntriesRelativeSortedAndCounted)
{
    scratch::Dir dest("deinstaller-summary");
    const std::string folder = dest / "Example";
    const std::string home = scratch::Home();
    for (const std::string& path :
         {folder + "/Docs/a", folder + "/Docs/b", folder + "/Zeta", home + "/Applications/Tool"})
        scratch::WriteFile(path, "x");
    const std::string longName(120, 'n');
    scratch::WriteFile(folder + "/" + longName, "x");
    BMessage message = BaseConfiguration(folder);
    for (const std::string& path :
         {folder + "/Docs", folder + "/Docs/a", folder + "/Docs/b", folder + "/Zeta",
          home + "/Applications/Tool", folder + "/" + longName}) {
        Tag(path);
        message.AddString("VQC:installed", path);
    }
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    deinstaller.Plan();
    // Top-level entries are named relative to the installation folder, and a folder shows its
    // count of planned entries inside. Names sort bytewise, so "Zeta" comes before lowercase "n".
    // Entries under home come after, shown with "~".
    std::vector<std::string> lines = RemovalTexts::Summary(deinstaller.RemoveList(), deinstaller.InstallFolder(), 40);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Docs (2 items)");
    EXPECT_EQ(lines[1], "Zeta");
    // A 120-byte name cut to 40 bytes: 40 minus 3 for "..." leaves 37, split as 19 at the front
    // and 18 at the end.
    EXPECT_EQ(lines[2], std::string(19, 'n') + "..." + std::string(18, 'n'));
    EXPECT_EQ(lines[3], "~/Applications/Tool");
}

TEST(Deinstaller, MiddleEllipsisKeepsBothEndsAndWholeCharacters)
{
    EXPECT_EQ(RemovalTexts::MiddleEllipsis("short", 10), "short");
    // Width 7 leaves 4 bytes besides "...", so two are taken from each end.
    EXPECT_EQ(RemovalTexts::MiddleEllipsis("abcdefghij", 7), "ab...ij");
    // Two-byte characters are never split.
    std::string text = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // Ten bytes of five two-byte characters cut to 8: 5 bytes remain beside "...". That holds only
    // two whole characters, one per end, giving 7 bytes.
    std::string cut = RemovalTexts::MiddleEllipsis(text, 8);
    EXPECT_LE(cut.size(), 8u);
    EXPECT_EQ(cut, "\xC3\xA9...\xC3\xA9");
}

TEST(Deinstaller, KnowsWhatAnUnfinishedRunPlacedAndPutsRenamedEntriesBack)
{
    scratch::Dir dest("deinstaller-journal");
    const std::string folder = dest / "Example";
    fs::create_directories(folder);
    scratch::WriteFile(dest / "Apps/Tool/bin/tool", "installed");
    scratch::WriteFile(dest / "Apps/Notes copy", "the user's notes");
    InstallJournal journal;
    // Begins the journal of a run whose installation id is "id".
    ASSERT_EQ(journal.Begin(folder, "Example", "1.0", kTag, "id"), B_OK);
    int32 placed = journal.NotePlaced(dest / "Apps/Tool");
    journal.ConfirmPlaced(placed, dest / "Apps/Tool");
    // The user's Notes was moved aside to "Notes copy" and the move confirmed. Removal must move
    // it back.
    journal.Confirm(journal.Note({"aside", dest / "Apps/Notes", dest / "Apps/Notes copy"}));
    // Moved into an announced folder under a record a power cut took.
    journal.Note({"into", dest / "Apps"});
    scratch::WriteFile(dest / "Apps/Lost", "installed");
    scratch::WriteFile(dest / "Apps/Mine", "the user's");
    journal.Close(); // killed: no end, no records in the configuration
    // Only entries carrying both the tag and the run's installation id count as placed by this
    // run. Apps/Mine has neither and stays.
    for (const char* path : {"Apps/Tool", "Apps/Tool/bin", "Apps/Tool/bin/tool", "Apps/Lost"}) {
        Tag(dest / path);
        BNode node((dest / path).c_str());
        std::string id = "id";
        ASSERT_EQ(node.WriteAttrString(InstallJournal::kInstallationAttribute, &id), B_OK);
    }

    // The configuration holds no installed records, so what the run placed must come from the
    // journal left in the folder.
    BMessage message = BaseConfiguration(folder);
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    deinstaller.Plan();
    // The plan holds 3 removals and the one aside entry to put back.
    EXPECT_EQ(deinstaller.RemoveList().size(), 3u);
    ASSERT_EQ(deinstaller.RestoreList().size(), 1u);
    EXPECT_TRUE(deinstaller.Run(true));
    EXPECT_FALSE(scratch::Exists(dest / "Apps/Tool"));
    EXPECT_FALSE(scratch::Exists(dest / "Apps/Lost"));
    EXPECT_EQ(scratch::ReadFile(dest / "Apps/Mine"), "the user's");
    EXPECT_EQ(scratch::ReadFile(dest / "Apps/Notes"), "the user's notes");
    EXPECT_FALSE(scratch::Exists(folder));
}

TEST(Deinstaller, AFailedRestoreIsSaidInWordsAndKeepsTheDeinstallerForAnotherTry)
{
    scratch::Dir dest("deinstaller-retry");
    const std::string folder = dest / "Example";
    scratch::WriteFile(folder + "/Saved Files/a", "old a");
    scratch::WriteFile(folder + "/Log", "log");
    BMessage message = BaseConfiguration(folder);
    message.AddString("VQC:saved", folder + "/Saved Files/a");
    message.AddString("VQC:saved_from", dest / "gone/a"); // its folder is no more
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    // Run is called without Plan here and plans the removal itself.
    EXPECT_FALSE(deinstaller.Run(true));
    ASSERT_EQ(deinstaller.Failures().size(), 1u);
    // The failure is given in words, not as a raw negative error number.
    EXPECT_NE(deinstaller.Failures()[0].find("no such file or folder"), std::string::npos)
        << deinstaller.Failures()[0];
    EXPECT_EQ(deinstaller.Failures()[0].find("error -"), std::string::npos);
    EXPECT_EQ(scratch::ReadFile(folder + "/Saved Files/a"), "old a");
    // The saved copy and the Log stay so the deinstaller can be run again.
    EXPECT_TRUE(scratch::Exists(folder + "/Log"));

    // Once the place is there again, a second run restores and removes the rest.
    fs::create_directories(dest / "gone");
    Deinstaller again;
    again.SetConfiguration(message);
    // A fresh deinstaller with the same configuration finishes the restore and removes the folder.
    EXPECT_TRUE(again.Run(true));
    EXPECT_EQ(scratch::ReadFile(dest / "gone/a"), "old a");
    EXPECT_FALSE(scratch::Exists(folder));
}

TEST(Deinstaller, RestoresAcrossFileSystems)
{
    // A small tmpfs volume holds the saved copy while its original place is on the scratch file
    // system. The test is skipped when the mount cannot be made.
    TestMount volume("tmpfs", "size=1m");
    SKIP_UNLESS_MOUNTED(volume);
    const std::string folder = volume / "Example";
    scratch::WriteFile(folder + "/Saved Files/settings", "the user's settings");
    scratch::Dir home("deinstaller-other-volume");
    BMessage message = BaseConfiguration(folder);
    message.AddString("VQC:saved", folder + "/Saved Files/settings");
    message.AddString("VQC:saved_from", home / "settings");
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    EXPECT_TRUE(deinstaller.Run(true));
    EXPECT_EQ(scratch::ReadFile(home / "settings"), "the user's settings");
    EXPECT_FALSE(scratch::Exists(folder));
}

} // namespace

TEST(Deinstaller, EntriesWithPathsBeyondAThousandBytesAreRemovedLikeAnyOther)
{
    scratch::Dir dest("deinstaller-long");
    std::string folder = dest / "Item";
    std::vector<std::string> placed{folder};
    std::string path = folder;
    // Each level adds 101 bytes. For example, from a 60-byte folder path, 15 levels give 1575
    // bytes.
    while (path.size() < 1500) {
        path += "/" + std::string(100, 'd');
        placed.push_back(path);
    }
    placed.push_back(path + "/leaf");
    scratch::WriteFile(path + "/leaf", "x");
    BMessage message = BaseConfiguration(std::string());
    for (const std::string& entry : placed) {
        Tag(entry);
        message.AddString("VQC:installed", entry);
    }
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    deinstaller.Plan();
    EXPECT_EQ(deinstaller.RemoveList().size(), placed.size());
    EXPECT_TRUE(deinstaller.Run(true));
    EXPECT_TRUE(deinstaller.Failures().empty());
    EXPECT_FALSE(scratch::Exists(folder));
}

TEST(Deinstaller, RemovesTaggedTreesOfAnyDepth)
{
    // Each level holds a file f and the next folder p000, so the tree has about twice as many
    // entries as levels.
    for (int levels : {850, 1100}) {
        scratch::Dir dest("deinstaller-deep");
        // Made with open folder handles: the deepest paths are longer than a path call takes.
        int folder = open(dest.Path().c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && folder >= 0; level++) {
            mkdirat(folder, "p000", 0755);
            close(openat(folder, "f", O_WRONLY | O_CREAT, 0644));
            int next = openat(folder, "p000", O_RDONLY | O_DIRECTORY);
            close(folder);
            folder = next;
        }
        close(folder);
        std::vector<std::string> tagged;
        // The callback collects every tagged path, and these become the installed records.
        ASSERT_EQ(TreeOps::Tag(dest / "p000", {{"InstallBy", kTag}},
                               [&tagged](const std::string& path) { tagged.push_back(path); }),
                  B_OK);
        BMessage message = BaseConfiguration(std::string());
        for (const std::string& path : tagged)
            message.AddString("VQC:installed", path);
        Deinstaller deinstaller;
        deinstaller.SetConfiguration(message);
        auto start = std::chrono::steady_clock::now();
        // Run plans and removes in one call, and the time taken is only printed.
        EXPECT_TRUE(deinstaller.Run(true)) << levels;
        printf("%d levels, %zu entries: planned and removed in %.3f s\n", levels, tagged.size(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(deinstaller.RemoveList().size(), tagged.size());
        EXPECT_FALSE(scratch::Exists(dest / "p000")) << levels;
    }
}

TEST(Deinstaller, KeepsAFileThatChangedBetweenItsPlanAndTheRemoval)
{
    enum Change { kReplaced, kWritten, kTakenOver };
    for (Change change : {kReplaced, kWritten, kTakenOver}) {
        scratch::Dir dest("deinstaller-changed");
        scratch::WriteFile(dest / "Docs/a", "a");
        scratch::WriteFile(dest / "Docs/b", "b");
        BMessage message = BaseConfiguration(std::string());
        for (const char* path : {"Docs", "Docs/a", "Docs/b"}) {
            Tag(dest / path);
            message.AddString("VQC:installed", dest / path);
        }
        Deinstaller deinstaller;
        deinstaller.SetConfiguration(message);
        deinstaller.Plan();
        // The plan covers Docs and both of its files before any change is made.
        ASSERT_EQ(deinstaller.RemoveList().size(), 3u);
        // The user saves over it (a new file in its place), or writes into it, or another
        // installation takes it over.
        if (change == kReplaced) {
            ASSERT_TRUE(scratch::WriteFile(dest / "new", "the user's a"));
            // Renaming a new file over Docs/a puts a different file at the planned path.
            ASSERT_EQ(rename((dest / "new").c_str(), (dest / "Docs/a").c_str()), 0);
        } else if (change == kWritten) {
            // The access time is left as it is. The modification time is set to 2000000000 s, 0
            // ns, so the write shows in the times.
            struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
            ASSERT_TRUE(scratch::WriteFile(dest / "Docs/a", "the user's a"));
            ASSERT_EQ(utimensat(AT_FDCWD, (dest / "Docs/a").c_str(), later, 0), 0);
        } else {
            ASSERT_TRUE(scratch::WriteFile(dest / "Docs/a", "the user's a"));
            // Both times are omitted, so the times stay as the write left them, and the change is
            // the other installation's tag.
            struct timespec same[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
            ASSERT_EQ(utimensat(AT_FDCWD, (dest / "Docs/a").c_str(), same, 0), 0);
            Tag(dest / "Docs/a", "Other;2.0;;;;");
        }
        EXPECT_TRUE(deinstaller.Run(true));
        EXPECT_EQ(scratch::ReadFile(dest / "Docs/a"), "the user's a") << change;
        EXPECT_FALSE(scratch::Exists(dest / "Docs/b"));
        // What went is told beside each planned entry: the folder stays with the file.
        std::vector<std::string> gone;
        // Removed() holds one flag per RemoveList entry at the same index.
        for (size_t index = 0; index < deinstaller.RemoveList().size(); index++) {
            if (deinstaller.Removed()[index])
                gone.push_back(deinstaller.RemoveList()[index]);
        }
        // Only Docs/b went. Docs/a changed, so Docs stays because it still holds it.
        EXPECT_EQ(gone, std::vector<std::string>{dest / "Docs/b"}) << change;
    }
}

TEST(Deinstaller, SaysSoWhenItsRecordsAreIncomplete)
{
    scratch::Dir dest("deinstaller-incomplete");
    scratch::WriteFile(dest / "file", "placed");
    Tag(dest / "file");
    BMessage message = BaseConfiguration(std::string());
    // Without VQC:tag the records are incomplete. Run returns false with one failure saying so.
    message.RemoveName("VQC:tag");
    message.AddString("VQC:installed", dest / "file");
    Deinstaller deinstaller;
    deinstaller.SetConfiguration(message);
    EXPECT_FALSE(deinstaller.Run(true));
    ASSERT_EQ(deinstaller.Failures().size(), 1u);
    EXPECT_NE(deinstaller.Failures()[0].find("incomplete"), std::string::npos);
}
