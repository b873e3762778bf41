/*
 * Tests deinstall support in InstallConfig: the five-field product tag, the "InstallBy" string
 * attribute that AddDeinstallTag puts on installed entries, and the deinstaller that
 * Run().Deinstaller() places in an installation. Make copies a deinstaller archive carried as a
 * resource in the installer into the installation folder and stores a configuration message in it.
 * Tags and ReplaceControl saves made after Make are recorded, Finish writes those records into
 * that configuration, and a later Make starts the records over. The helpers read attributes,
 * message fields and resources back so each test compares exact values, and tests that need an
 * installer build one from a small system program or skip.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "LibAppResource.h"
#include "Node.h"
#include "Path.h"
#include "ReplacePrompt.h"
#include "Scratch.h"
#include "TreeOps.h"
#include "TypeConstants.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Five facts in the order FillProduct adds them (name, version, release date, company, support
// email), each followed by ';'.
constexpr const char* kTag = "Example;1.0;2001;Example Co;help@example.com;";

// The "InstallBy" value of the entry (links not followed), or "<none>".
std::string TagOf(const std::string& path)
{
    BNode node(path.c_str());
    std::vector<uint8> data;
    type_code type = 0;
    if (node.InitCheck() != B_OK || node.ReadAttrData("InstallBy", &type, &data) != B_OK)
        return "<none>";
    if (type != B_STRING_TYPE)
        return "<wrong type>";
    // The bytes are taken as they stand, so a trailing terminator or leftover bytes would show in
    // the comparison.
    return std::string(data.begin(), data.end());
}

// Counts the attributes named "InstallBy" by walking every attribute name from the first.
int32 CountTags(const std::string& path)
{
    BNode node(path.c_str());
    node.RewindAttrs();
    char name[B_ATTR_NAME_LENGTH];
    int32 count = 0;
    while (node.GetNextAttrName(name) == B_OK)
        count += std::string(name) == "InstallBy" ? 1 : 0;
    return count;
}

void FillProduct(BMessage& config)
{
    config.AddString(config::kAppName, "Example");
    config.AddString(config::kVersion, "1.0");
    config.AddString(config::kReleaseDate, "2001");
    config.AddString(config::kCompany, "Example Co");
    config.AddString(config::kSupportEmail, "help@example.com");
}

// The field names of a message in the order they were added.
std::vector<std::string> FieldNames(const BMessage& message)
{
    std::vector<std::string> names;
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    // GetInfo over B_ANY_TYPE by index gives the fields in the order they were added; the loop
    // ends at the first index that fails.
    for (int32 index = 0; message.GetInfo(B_ANY_TYPE, index, &name, &type, &count) == B_OK; index++)
        names.push_back(name);
    return names;
}

std::vector<std::string> Strings(const BMessage& message, const char* name)
{
    std::vector<std::string> values;
    std::string value;
    // Collects every value under one name until FindString fails at the next index; an absent name
    // gives an empty vector.
    for (int32 index = 0; message.FindString(name, index, &value) == B_OK; index++)
        values.push_back(value);
    return values;
}

// Bytes this process has handed to write calls so far (-1 when unknown).
long long BytesWrittenByProcess()
{
    // The wchar line of /proc/self/io counts the bytes passed to write calls, whether or not they
    // reached the disk.
    const std::string io = scratch::ReadFile("/proc/self/io");
    const size_t at = io.find("wchar: ");
    // Skips the 7 characters of "wchar: " and parses the number that follows them.
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

// A small program to stand in for an installer or a deinstaller.
std::string SmallProgram()
{
    // Returns the first executable of the two paths, or an empty string if neither is, which makes
    // the tests that need an installer skip.
    for (const char* candidate : {"/bin/true", "/usr/bin/true"}) {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return std::string();
}

class DeinstallTest : public ::testing::Test
{
protected:
    void SetUp() override { FillProduct(fConfig); }

    // An installer executable that carries the deinstaller archive.
    std::string MakeInstaller()
    {
        std::string program = SmallProgram();
        if (program.empty())
            return std::string();
        std::string deinstaller = fWork / "Unvelquor";
        std::string installer = fWork / "installer";
        // The same program is copied twice: once as the archive to carry, once as the installer
        // that carries it.
        std::filesystem::copy_file(program, deinstaller);
        std::filesystem::copy_file(program, installer);
        LibAppResource resources(installer.c_str(), B_READ_WRITE);
        // Adds the archive file under the deinstaller resource id and name, then writes the
        // resources out; any failure returns an empty path so the caller skips.
        if (!resources.IsAttached() ||
            !resources.AddEntry(deinstaller.c_str(), config::kDeinstallerResourceId,
                                config::kDeinstallerResourceName) ||
            resources.Sync() != B_OK)
            return std::string();
        return installer;
    }

    // The configuration resource of the file, checked for its type, id and name.
    BMessage ConfigurationOf(const std::string& path)
    {
        BMessage message;
        LibAppResource resources(path.c_str(), B_READ_ONLY);
        EXPECT_TRUE(resources.IsAttached()) << path;
        const char* name = nullptr;
        size_t size = 0;
        // Resource 2002 of B_STRING_TYPE holds the flattened configuration; its name is checked
        // only when the lookup found one.
        EXPECT_TRUE(resources.GetResourceInfo(B_STRING_TYPE, 2002, &name, &size));
        if (name != nullptr) {
            EXPECT_STREQ(name, "VQC:configuration");
        }
        std::vector<uint8> bytes = resources.FindResource(B_STRING_TYPE, 2002);
        // Failures are recorded with EXPECT, but the message is still returned, possibly empty, so
        // the later checks report what is missing.
        EXPECT_EQ(message.Unflatten(bytes), B_OK);
        return message;
    }

    // Built from the app name and version, as "<name> <version> Deinstaller".
    std::string DeinstallerPath() const { return fInstall / "Example 1.0 Deinstaller"; }

    // fWork holds the built installer and files outside the installation; fInstall serves as the
    // installation folder.
    scratch::Dir fWork{"work"};
    scratch::Dir fInstall{"install"};
    // Filled with the product facts in SetUp; the tests add options to it and drive Run() through
    // it.
    InstallConfig fConfig;
};

} // namespace

TEST_F(DeinstallTest, TagHoldsFiveFactsEachEndedBySemicolon)
{
    EXPECT_EQ(RunDeinstaller::TagOf(fConfig), kTag);
    InstallConfig bare;
    // A configuration with no facts still yields all five separators, ";;;;;".
    EXPECT_EQ(RunDeinstaller::TagOf(bare), ";;;;;");
}

TEST_F(DeinstallTest, FileIsTaggedWithStringAttribute)
{
    std::string file = fInstall / "app";
    ASSERT_TRUE(scratch::WriteFile(file, "x"));
    fConfig.AddDeinstallTag(file.c_str(), kTag);
    EXPECT_EQ(TagOf(file), kTag);
}

TEST_F(DeinstallTest, SecondTaggingLeavesExactlyOneNewerAttribute)
{
    std::string file = fInstall / "app";
    ASSERT_TRUE(scratch::WriteFile(file, "x"));
    // The older value is longer, so a write that left its tail bytes behind would give something
    // other than "new;".
    fConfig.AddDeinstallTag(file.c_str(), "a longer and older value;");
    fConfig.AddDeinstallTag(file.c_str(), "new;");
    EXPECT_EQ(TagOf(file), "new;");
    // The second tagging must leave one attribute, not two.
    EXPECT_EQ(CountTags(file), 1);
}

TEST_F(DeinstallTest, FolderIsTaggedWithEverythingInsideAndLinksAsLinks)
{
    std::string outside = fWork / "outside";
    ASSERT_TRUE(scratch::WriteFile(outside, "not ours"));
    std::string folder = fInstall / "Suite";
    ASSERT_TRUE(scratch::WriteFile(folder + "/a", "a"));
    ASSERT_TRUE(scratch::WriteFile(folder + "/sub/b", "b"));
    ASSERT_TRUE(scratch::WriteFile(folder + "/sub/deeper/c", "c"));
    ASSERT_EQ(mkdir((folder + "/empty").c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/sub/link").c_str()), 0);
    // One link points at a file outside and one at nothing; both must be tagged as links, while
    // the outside file must not be.
    ASSERT_EQ(symlink("/nonexistent", (folder + "/dangling").c_str()), 0);
    // A link to a folder is not walked into.
    ASSERT_EQ(symlink(fWork.Path().c_str(), (folder + "/work").c_str()), 0);

    fConfig.AddDeinstallTag(folder.c_str(), kTag);
    // Every entry must be tagged at each depth, the folder itself ("") included, along with the
    // empty folder and all three links.
    for (const char* inside : {"", "/a", "/sub", "/sub/b", "/sub/deeper", "/sub/deeper/c", "/empty",
                               "/sub/link", "/dangling", "/work"})
        EXPECT_EQ(TagOf(folder + inside), kTag) << inside;
    EXPECT_EQ(TagOf(outside), "<none>");
    // The link named work points at fWork; fWork staying untagged shows the walk did not follow
    // it.
    EXPECT_EQ(TagOf(fWork.Path()), "<none>");
}

TEST_F(DeinstallTest, LinkItemIsTaggedAsItself)
{
    std::string target = fWork / "target";
    ASSERT_TRUE(scratch::WriteFile(target, "x"));
    std::string link = fInstall / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    fConfig.AddDeinstallTag(link.c_str(), kTag);
    EXPECT_EQ(TagOf(link), kTag);
    // Tagging a link marks the link and not its target.
    EXPECT_EQ(TagOf(target), "<none>");
}

TEST_F(DeinstallTest, MissingEntryAndNullArgumentsAreSkipped)
{
    // A missing path, a null path and a null tag are each ignored; the missing path is not
    // created.
    fConfig.AddDeinstallTag((fInstall / "absent").c_str(), kTag);
    fConfig.AddDeinstallTag(nullptr, kTag);
    fConfig.AddDeinstallTag(fInstall.Path().c_str(), nullptr);
    EXPECT_FALSE(scratch::Exists(fInstall / "absent"));
}

TEST_F(DeinstallTest, DeepFolderIsTaggedToTheBottom)
{
    std::string path = fInstall / "deep";
    std::string bottom = path;
    // 300 nested folders named d put the leaf about 600 characters below the installation folder.
    for (int level = 0; level < 300; level++)
        bottom += "/d";
    std::filesystem::create_directories(bottom);
    ASSERT_TRUE(scratch::WriteFile(bottom + "/leaf", "x"));
    fConfig.AddDeinstallTag(path.c_str(), kTag);
    EXPECT_EQ(TagOf(bottom + "/leaf"), kTag);
}

TEST_F(DeinstallTest, DeinstallerIsPlacedWithItsConfiguration)
{
    std::string installer = MakeInstaller();
    if (installer.empty())
        GTEST_SKIP() << "no small program or zip tool to build an installer";
    BMessage image;
    image.AddInt32("_width", 4);
    // An about image and boot script options are set so the test can see which fields the stored
    // configuration keeps.
    fConfig.AddMessage(config::kAboutImage, &image);
    fConfig.AddBool(config::kEditBootscript, true);
    fConfig.AddString(config::kEditBootscriptTag, "ExampleBoot");
    fConfig.AddBool(config::kEditSetupEnv, false);
    fConfig.AddString(config::kEditSetupEnvTag, "unused");
    fConfig.AddString(config::kLicense, "not for the deinstaller");

    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());
    struct stat st {
    };
    ASSERT_EQ(stat(DeinstallerPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The placed deinstaller must be a plain file that its owner can run.
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    BMessage message = ConfigurationOf(DeinstallerPath());
    EXPECT_EQ(message.what, 0u);
    // The field order is the five facts, the image, then the script fields. edit_setup_env_tag is
    // left out because edit_setup_env is false, and the license is not copied.
    EXPECT_EQ(FieldNames(message),
              (std::vector<std::string>{"app_name", "version", "release_date", "company",
                                        "support_email", "about_image", "edit_bootscript",
                                        "edit_bootscript_tag", "edit_setup_env"}));
    EXPECT_EQ(message.GetString(config::kAppName), "Example");
    EXPECT_EQ(message.GetString(config::kSupportEmail), "help@example.com");
    BMessage storedImage;
    ASSERT_EQ(message.FindMessage(config::kAboutImage, &storedImage), B_OK);
    EXPECT_EQ(storedImage.GetInt32("_width"), 4);
    EXPECT_TRUE(message.GetBool(config::kEditBootscript));
    EXPECT_EQ(message.GetString(config::kEditBootscriptTag), "ExampleBoot");
    EXPECT_TRUE(message.HasBool(config::kEditSetupEnv));
    // The default true would come back if the field were absent, so false proves that a false
    // value was stored.
    EXPECT_FALSE(message.GetBool(config::kEditSetupEnv, true));
}

TEST_F(DeinstallTest, ConfigurationWithoutImageOrScriptEdits)
{
    std::string installer = MakeInstaller();
    if (installer.empty())
        GTEST_SKIP() << "no small program or zip tool to build an installer";
    fConfig.AddBool(config::kEditSetupEnv, true);
    fConfig.AddString(config::kEditSetupEnvTag, "ExampleEnv");
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());

    BMessage message = ConfigurationOf(DeinstallerPath());
    // With no image and no boot script option, edit_bootscript is still written, as false, while
    // edit_setup_env_tag is kept because its option is true.
    EXPECT_EQ(
        FieldNames(message),
        (std::vector<std::string>{"app_name", "version", "release_date", "company", "support_email",
                                  "edit_bootscript", "edit_setup_env", "edit_setup_env_tag"}));
    EXPECT_TRUE(message.HasBool(config::kEditBootscript));
    EXPECT_FALSE(message.GetBool(config::kEditBootscript, true));
    EXPECT_EQ(message.GetString(config::kEditSetupEnvTag), "ExampleEnv");
}

TEST_F(DeinstallTest, SlashesInNameStayInsideInstallationFolder)
{
    std::string installer = MakeInstaller();
    if (installer.empty())
        GTEST_SKIP() << "no small program or zip tool to build an installer";
    InstallConfig config;
    config.AddString(config::kAppName, "../Evil");
    config.AddString(config::kVersion, "1/2");
    config.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());
    // Each '/' in the name and version becomes '-', so "../Evil" and "1/2" give "..-Evil 1-2
    // Deinstaller" inside the folder.
    EXPECT_TRUE(scratch::Exists(fInstall / "..-Evil 1-2 Deinstaller"));
}

TEST_F(DeinstallTest, MissingArchiveLeavesNoDeinstallerAndNothingToFinish)
{
    std::string installer = fWork / "bare installer";
    // An empty file carries no resources and so no archive.
    ASSERT_TRUE(scratch::WriteFile(installer, ""));
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());
    EXPECT_FALSE(scratch::Exists(DeinstallerPath()));
    // Finish after a failed Make writes nothing and creates no file.
    fConfig.Run().Deinstaller().Finish();
    EXPECT_FALSE(scratch::Exists(DeinstallerPath()));
    // The test program itself carries no deinstaller either.
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str());
    EXPECT_FALSE(scratch::Exists(DeinstallerPath()));
}

TEST_F(DeinstallTest, FinishRecordsTaggedAndSavedEntries)
{
    std::string installer = MakeInstaller();
    if (installer.empty())
        GTEST_SKIP() << "no small program or zip tool to build an installer";

    fConfig.AddBool(config::kEditBootscript, true);
    fConfig.AddString(config::kEditBootscriptTag, "ExampleBoot");
    fConfig.AddBool(config::kOptSaveReplaced, true);
    // Records of an earlier run are not carried into this one.
    std::string stale = fWork / "stale";
    ASSERT_TRUE(scratch::WriteFile(stale, ""));
    // Tagged before Make, so it belongs to no run and must not appear among the records.
    fConfig.AddDeinstallTag(stale.c_str(), kTag);
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());

    // Each entry is recorded once, in the order first tagged (not sorted).
    std::string zeta = fInstall / "zeta";
    ASSERT_TRUE(scratch::WriteFile(zeta, "z"));
    fConfig.AddDeinstallTag(zeta.c_str(), kTag);
    std::string folder = fInstall / "Suite";
    ASSERT_TRUE(scratch::WriteFile(folder + "/a", "a"));
    fConfig.AddDeinstallTag(folder.c_str(), kTag);
    fConfig.AddDeinstallTag((folder + "/a").c_str(), kTag);
    // The folder's walk already records "a" after the folder, and tagging zeta again adds no
    // second record, giving zeta, folder, folder/a.
    fConfig.AddDeinstallTag(zeta.c_str(), kTag);

    scratch::Dir dest("dest");
    std::string incoming = fInstall / "tool";
    ASSERT_TRUE(scratch::WriteFile(incoming, "new"));
    ASSERT_TRUE(scratch::WriteFile(dest / "tool", "old"));
    bool askAgain = true, lastAnswer = true;
    std::string saved = fInstall / "Saved Files";
    // Replacing dest/tool moves the old file into the saved folder, which is recorded as a saved
    // and saved_from pair.
    ASSERT_TRUE(
        fConfig.ReplaceControl(dest.Path(), incoming, "Replace", &askAgain, &lastAnswer, saved));

    fConfig.Run().Deinstaller().Finish();
    BMessage message = ConfigurationOf(DeinstallerPath());
    std::vector<std::string> names = FieldNames(message);
    // The records follow the configuration fields in this order, ending with the installation
    // folder, the tag and the run's time.
    EXPECT_EQ(names,
              (std::vector<std::string>{"app_name", "version", "release_date", "company",
                                        "support_email", "edit_bootscript", "edit_bootscript_tag",
                                        "edit_setup_env", "VQC:installed", "VQC:installed_sha256",
                                        "VQC:installed_size", "VQC:installed_time", "VQC:saved", "VQC:saved_from",
                                        "VQC:install_folder", "VQC:tag", "VQC:install_time"}));
    EXPECT_EQ(Strings(message, "VQC:installed"),
              (std::vector<std::string>{zeta, folder, folder + "/a"}));
    // Beside each entry its size and time as the run left it; a folder has neither.
    struct stat zetaInfo = {};
    ASSERT_EQ(TreeOps::Stat(zeta, &zetaInfo), B_OK);
    // Modification time in nanoseconds: seconds times 1,000,000,000 plus the nanosecond part.
    const int64 zetaTime =
        int64(zetaInfo.st_mtim.tv_sec) * 1000000000 + int64(zetaInfo.st_mtim.tv_nsec);
    // Expected per record: zeta has size 1 and its exact time; the folder has -1 and 0; "a" has
    // size 1 and any time above zero, marked here by -1.
    const std::vector<std::pair<int64, int64>> facts{{1, zetaTime}, {-1, 0}, {1, -1}};
    for (size_t index = 0; index < facts.size(); index++) {
        // -2 matches no expected value, so a missing index fails the check.
        int64 size = -2;
        message.FindInt64(config::kRecordInstalledSize, int32(index), &size);
        EXPECT_EQ(size, facts[index].first) << index;
        int64 time = -2;
        message.FindInt64(config::kRecordInstalledTime, int32(index), &time);
        EXPECT_TRUE(facts[index].second < 0 ? time > 0 : time == facts[index].second) << index;
    }
    EXPECT_GT(message.GetInt64(config::kRecordInstallTime), 0);
    // Each file's SHA-256 beside it (of "z" and "a"); none for the folder.
    EXPECT_EQ(Strings(message, "VQC:installed_sha256"),
              (std::vector<std::string>{
                  "594e519ae499312b29433b7dd8a97ff068defcba9755b6d5d00e84c524d67b06", "",
                  "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"}));
    // The saved path lies inside the saved folder, and saved_from is where the replaced file
    // lived.
    EXPECT_EQ(Strings(message, "VQC:saved"), (std::vector<std::string>{saved + "/tool"}));
    EXPECT_EQ(Strings(message, "VQC:saved_from"), (std::vector<std::string>{dest / "tool"}));
    EXPECT_EQ(message.GetString("VQC:install_folder"), fInstall.Path());
    EXPECT_EQ(message.GetString("VQC:tag"), kTag);
    EXPECT_EQ(message.GetString(config::kEditBootscriptTag), "ExampleBoot");

    // A later run starts its records afresh.
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());
    fConfig.Run().Deinstaller().Finish();
    message = ConfigurationOf(DeinstallerPath());
    EXPECT_FALSE(message.HasString("VQC:installed"));
    EXPECT_FALSE(message.HasString("VQC:saved"));
    EXPECT_EQ(message.GetString("VQC:tag"), kTag);
}

TEST_F(DeinstallTest, FinishWritesTheRecordsOnce)
{
    std::string installer = MakeInstaller();
    if (installer.empty())
        GTEST_SKIP() << "no small program or zip tool to build an installer";
    fConfig.Run().Deinstaller().Make(fInstall.Path().c_str(), installer.c_str());
    std::string folder = fInstall / "Many";
    // 1000 files with long names make the records large enough that writing them a second time
    // would be measurable.
    for (int index = 0; index < 1000; index++)
        ASSERT_TRUE(scratch::WriteFile(folder + "/a rather long file name " +
                                           std::to_string(index),
                                       "x"));
    fConfig.AddDeinstallTag(folder.c_str(), kTag);
    // The counter is read just before Finish, so only the writes of Finish are counted.
    const long long before = BytesWrittenByProcess();
    if (before < 0)
        GTEST_SKIP() << "the process's write counts are not known";
    fConfig.Run().Deinstaller().Finish();
    const long long written = BytesWrittenByProcess() - before;
    std::vector<uint8> records;
    ASSERT_EQ(ConfigurationOf(DeinstallerPath()).Flatten(&records), B_OK);
    // One record for the folder plus one for each of its 1000 files.
    ASSERT_EQ(Strings(ConfigurationOf(DeinstallerPath()), "VQC:installed").size(), 1001u);
    // The records and the resource section's own few bytes: not a second copy.
    EXPECT_GE(written, (long long)records.size());
    EXPECT_LT(written, (long long)records.size() * 5 / 4);
}
