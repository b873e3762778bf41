// The builder as a program: the example package built into an installer and read back.
#include "BuilderFixtures.h"

#include "Bitmap.h"
#include "Configuration.h"
#include "InstallerWriter.h"
#include "LibAppResource.h"
#include "LibArchive.h"
#include "Message.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace builder_fixtures;

namespace
{

// Builds the example package once for the tests that only read the result.
class ExampleInstaller : public ::testing::Test
{
protected:
    // Runs once for the whole suite: it stages the example, copies the stub and deinstaller into
    // the scratch folder and builds ExampleInstaller from those copies. The result is kept in sRun
    // instead of asserted here, so every test reports a failed build through SetUp with the
    // builder's stderr.
    static void SetUpTestSuite()
    {
        sWork = std::make_unique<scratch::Dir>("example-build");
        sManifest = StageExample(*sWork / "stage");
        sStub = *sWork / "stub";
        // Working from copies lets later tests compare the output against exactly the files the
        // build used, and scan one folder for leftovers.
        fs::copy_file(VELQUOR_STUB, sStub);
        sDeinstaller = *sWork / "deinstaller";
        fs::copy_file(VELQUOR_DEINSTALLER, sDeinstaller);
        sInstaller = *sWork / "ExampleInstaller";
        sRun = RunBuilder({"--stub", sStub, "--deinstaller", sDeinstaller, sManifest, sInstaller},
                          *sWork);
    }

    // Destroys the scratch::Dir after the last test of the suite.
    static void TearDownTestSuite() { sWork.reset(); }

    // Runs before each test. It fails the test if the shared build failed, then unflattens the
    // configuration resource into fConfig and finds install_instructions in fInstructions, which
    // Item reads from.
    void SetUp() override
    {
        ASSERT_EQ(sRun.status, 0) << sRun.err;
        LibAppResource resources(sInstaller.c_str(), B_READ_ONLY);
        ASSERT_TRUE(resources.IsAttached());
        std::vector<uint8> flat =
            resources.FindResource(config::kConfigResourceType, config::kConfigResourceId);
        ASSERT_EQ(fConfig.Unflatten(flat), B_OK);
        ASSERT_EQ(fConfig.FindMessage(config::kInstallInstructions, &fInstructions), B_OK);
    }

    // Returns the install_file item at index. It uses EXPECT rather than ASSERT because ASSERT
    // macros need a void function; a missing item yields an empty message that the caller's checks
    // then fail on.
    BMessage Item(int32 index) const
    {
        BMessage item;
        EXPECT_EQ(fInstructions.FindMessage(config::kInstallFile, index, &item), B_OK);
        return item;
    }

    // Path of a staged source under stage/items, used to compare an item's facts and archive with
    // the file it came from.
    static std::string Stage(const std::string& leaf) { return *sWork / "stage/items/" + leaf; }

    // static inline lets these be defined inside the class. They persist across the suite's tests,
    // while fConfig and fInstructions are rebuilt by SetUp for each test.
    static inline std::unique_ptr<scratch::Dir> sWork;
    static inline std::string sManifest, sStub, sDeinstaller, sInstaller;
    static inline RunResult sRun;

    BMessage fConfig;
    BMessage fInstructions;
};

// Item names in install_file order, which is also the order of archive resources 2100 to 2104 and
// of the kinds in ItemsCarryFactsOfTheirSources.
const char* const kItemNames[] = {"Example", "Example Docs", "README.txt", "Example Extras",
                                  "Example.settings"};

} // namespace

TEST_F(ExampleInstaller, CarriesTheConfigurationAndOneNamedArchivePerItem)
{
    LibAppResource resources(sInstaller.c_str(), B_READ_ONLY);
    const char* name = nullptr;
    ASSERT_TRUE(resources.GetResourceInfo(config::kConfigResourceType, config::kConfigResourceId,
                                          &name, nullptr));
    EXPECT_STREQ(name, "VQC:configuration");
    // Archive resources are numbered from 2100 by item index and named after their items; the one
    // past the last, 2105, must not exist.
    for (int32 index = 0; index < 5; index++) {
        ASSERT_TRUE(
            resources.GetResourceInfo(config::kArchiveResourceType, 2100 + index, &name, nullptr));
        EXPECT_STREQ(name, kItemNames[index]);
    }
    EXPECT_FALSE(resources.HasResource(config::kArchiveResourceType, 2105));
    // Resource 2001, named "Unvelquor", holds the deinstaller, as
    // ItemArchivesExtractBackToTheirSources shows by extracting it.
    ASSERT_TRUE(resources.GetResourceInfo(config::kArchiveResourceType, 2001, &name, nullptr));
    EXPECT_STREQ(name, "Unvelquor");
    // The example names no help file: the stub's own help stays.
    LibAppResource stub(sStub.c_str(), B_READ_ONLY);
    ASSERT_TRUE(stub.HasResource(config::kArchiveResourceType, 2002));
    // Equal bytes show the builder keeps the stub's own 2002 resource when the manifest has no
    // help key.
    EXPECT_EQ(resources.FindResource(config::kArchiveResourceType, 2002),
              stub.FindResource(config::kArchiveResourceType, 2002));
}

TEST_F(ExampleInstaller, StaysARunnableCopyOfTheStub)
{
    const std::string stub = scratch::ReadFile(sStub);
    const std::string installer = scratch::ReadFile(sInstaller);
    // The installer is the stub with resources added, so it must be strictly larger and still
    // start with the ELF magic. The literal is split into "\x7f" "ELF" because in one literal the
    // hex escape would also take the E.
    ASSERT_GT(installer.size(), stub.size());
    EXPECT_EQ(installer.substr(0, 4), "\x7f"
                                      "ELF");
    EXPECT_NE(fs::status(sInstaller).permissions() & fs::perms::owner_exec, fs::perms::none);
    // It lists its items without a display (and without contacting one).
    EXPECT_EQ(
        std::system(("env -u DISPLAY " + ShellQuoted(sInstaller) + " --list >/dev/null").c_str()),
        0);
    // No temporary installer is left beside the output.
    for (const auto& entry : fs::directory_iterator(sWork->Path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
}

TEST_F(ExampleInstaller, ProductFactsAndOptionsHaveTheirTypes)
{
    EXPECT_EQ(fConfig.GetString("app_name"), "Example");
    EXPECT_EQ(fConfig.GetString("version"), "1.0");
    EXPECT_EQ(fConfig.GetString("company"), "Example Software");
    EXPECT_EQ(fConfig.GetString("support_email"), "support@example.com");
    // The license is the staged LICENSE.txt verbatim.
    EXPECT_EQ(fConfig.GetString("license"), scratch::ReadFile(*sWork / "stage/LICENSE.txt"));
    EXPECT_NE(fConfig.GetString("license").find("LICENCE AGREEMENT"), std::string::npos);
    // HasBool fails for a string or number of the same name, so each option must be stored as a
    // bool, not merely read back as true.
    for (const char* key : {"opt_log", "opt_save_replaced", "req_disk_space_needed",
                            "req_disk_space_required", "req_removable_vol_ok", "req_ram_needed",
                            "edit_bootscript", "edit_setup_env", "complete_display_folder"}) {
        EXPECT_TRUE(fConfig.HasBool(key)) << key;
        EXPECT_TRUE(fConfig.GetBool(key)) << key;
    }
    for (const char* key :
         {"opt_create_startup", "req_shared_vol_ok", "req_ram_required", "complete_restart"}) {
        EXPECT_TRUE(fConfig.HasBool(key)) << key;
        EXPECT_FALSE(fConfig.GetBool(key)) << key;
    }
    EXPECT_EQ(fConfig.GetString("opt_default_folder"), "Applications");
    EXPECT_EQ(fConfig.GetString("opt_created_folder"), "Example");
    EXPECT_TRUE(fConfig.HasInt32("req_ram_amount"));
    EXPECT_EQ(fConfig.GetInt32("req_ram_amount"), 16);
    EXPECT_FALSE(fConfig.GetString("complete_comments").empty());
    EXPECT_EQ(fConfig.GetString("edit_bootscript_tag"), "EXAMPLE_SOFTWARE_EXAMPLE");
    EXPECT_NE(fConfig.GetString("edit_setup_env_contents").find("export EXAMPLE_GREETING=Hello"),
              std::string::npos);
    EXPECT_TRUE(fConfig.HasInt32("VQC:deinstaller_size"));
    // Equals the size of the deinstaller copy the build used, narrowed to int32 as the stored
    // field is.
    EXPECT_EQ(fConfig.GetInt32("VQC:deinstaller_size"), int32(fs::file_size(sDeinstaller)));

    BMessage disk;
    ASSERT_EQ(fConfig.FindMessage("req_disk_space_amount", &disk), B_OK);
    // 1024.0 * 1024.0 = 1,048,576, stored as a double beside a float conversion factor of 1024.
    EXPECT_EQ(disk.GetDouble("value"), 1024.0 * 1024.0);
    EXPECT_TRUE(disk.HasInt32("value_type"));
    EXPECT_EQ(disk.GetFloat("value_conversion"), 1024.0f);

    BMessage libraries;
    ASSERT_EQ(fConfig.FindMessage("req_shared_library", &libraries), B_OK);
    EXPECT_TRUE(libraries.HasBool("req_shared_librry_req"));
    EXPECT_TRUE(libraries.GetBool("req_shared_librry_req"));
    EXPECT_EQ(libraries.GetString("req_shared_library_name", 0, ""), "libc.so.6");
    // req_apps must not be written for this manifest.
    EXPECT_FALSE(fConfig.HasMessage("req_apps"));

    BMessage folders, folder;
    ASSERT_EQ(fConfig.FindMessage("custom_folder", &folders), B_OK);
    ASSERT_EQ(folders.FindMessage("custom_folder", 0, &folder), B_OK);
    // Exactly one custom folder: index 0 is present and index 1 is absent.
    EXPECT_FALSE(folders.HasMessage("custom_folder", 1));
    EXPECT_EQ(folder.GetString("custom_folder_name"), "Example Settings");
    // custom_root_dir is stored as an int32, not as the string form a manifest may give.
    EXPECT_EQ(folder.GetInt32("custom_root_dir"), 3006);
    EXPECT_EQ(folder.GetString("custom_sub_dir"), "Example");
    EXPECT_TRUE(folder.HasBool("custom_replace_existing"));
}

TEST_F(ExampleInstaller, TopLevelKeysComeInTheirFixedOrder)
{
    const char* expected[] = {"app_name",      "version",       "release_date",
                              "company",       "support_email", "install_folder_name",
                              "about_image",   "license",       "install_instructions",
                              "custom_folder", "opt_log"};
    // Names are read by index with GetInfo. The first eleven must come in this order and, below,
    // VQC:deinstaller_size must come last.
    for (int32 index = 0; index < int32(std::size(expected)); index++) {
        const char* name = nullptr;
        type_code type = 0;
        ASSERT_EQ(fConfig.GetInfo(B_ANY_TYPE, index, &name, &type), B_OK);
        EXPECT_STREQ(name, expected[index]);
    }
    const char* last = nullptr;
    type_code type = 0;
    // CountNames(B_ANY_TYPE) counts distinct names, so count - 1 is the index of the last one.
    const int32 count = fConfig.CountNames(B_ANY_TYPE);
    ASSERT_EQ(fConfig.GetInfo(B_ANY_TYPE, count - 1, &last, &type), B_OK);
    EXPECT_STREQ(last, "VQC:deinstaller_size");
}

TEST_F(ExampleInstaller, AboutImageIsAnArchived150By200Rgb32Bitmap)
{
    BMessage archive;
    ASSERT_EQ(fConfig.FindMessage("about_image", &archive), B_OK);
    EXPECT_EQ(archive.GetString("class"), "BBitmap");
    EXPECT_EQ(archive.GetInt32("_cspace"), int32(B_RGB32));
    // 600 row bytes = 150 pixels × 4 bytes of B_RGB32. The frame runs 0..149 by 0..199 inclusive,
    // hence 150 by 200.
    EXPECT_EQ(archive.GetInt32("_rowbytes"), 600);
    EXPECT_TRUE(archive.HasInt32("_bmflags"));
    BRect frame;
    ASSERT_EQ(archive.FindRect("_frame", &frame), B_OK);
    EXPECT_EQ(frame, BRect(0, 0, 149, 199));
    BBitmap bitmap(&archive);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    // The committed picture's top-left pixel: red 20, green 40, blue 110.
    EXPECT_EQ(bitmap.Bits()[0], 110);
    EXPECT_EQ(bitmap.Bits()[1], 40);
    EXPECT_EQ(bitmap.Bits()[2], 20);
}

TEST_F(ExampleInstaller, ItemsCarryFactsOfTheirSources)
{
    entry_ref folder;
    ASSERT_EQ(fInstructions.FindRef("install_folder", &folder), B_OK);
    // The manifest's install_folder by its leaf name only: its device and inode are facts
    // of the build machine.
    EXPECT_EQ(folder.name, "items");
    EXPECT_EQ(folder.directory, 0);
    EXPECT_EQ(folder.device, 0);

    // Expected file_type per item in kItemNames order. Example Docs, a folder, shares 2 with
    // Example Extras; README.txt and Example.settings share 0.
    const int8 kinds[] = {1, 2, 0, 2, 0};
    for (int32 index = 0; index < 5; index++) {
        SCOPED_TRACE(kItemNames[index]);
        BMessage item = Item(index);
        // The path from the package folder, which ends in the item's name.
        EXPECT_EQ(item.GetString("file_name"), kItemNames[index]);
        EXPECT_TRUE(item.HasInt8("file_type"));
        EXPECT_EQ(item.GetInt8("file_type"), kinds[index]);
        EXPECT_TRUE(item.HasInt32("file_size"));
        for (const char* date : {"file_creation", "file_modified", "file_accessed"})
            EXPECT_TRUE(item.HasInt64(date)) << date;
        struct stat facts;
        // lstat reads the staged entry itself, so a link would report its own time rather than its
        // target's.
        ASSERT_EQ(lstat(Stage(kItemNames[index]).c_str(), &facts), 0);
        EXPECT_EQ(item.GetInt64("file_modified"), int64(facts.st_mtime));
        // The time the build machine last read the source would differ between builds.
        EXPECT_EQ(item.GetInt64("file_accessed"), int64(facts.st_mtime));
        BMessage icon;
        ASSERT_EQ(item.FindMessage("file_icon", &icon), B_OK);
        EXPECT_EQ(icon.GetString("class"), "LibBitmap");
        EXPECT_EQ(icon.GetInt32("_cspace"), int32(B_CMAP8));
        // Each icon must rebuild from its archive into a 16 by 16 bitmap.
        BBitmap iconBitmap(&icon);
        ASSERT_EQ(iconBitmap.InitCheck(), B_OK);
        EXPECT_EQ(iconBitmap.Width(), 16);
        EXPECT_EQ(iconBitmap.Height(), 16);
        // install_to_system must not be written for any item.
        EXPECT_FALSE(item.HasBool("install_to_system"));
    }
    EXPECT_EQ(Item(0).GetInt32("file_size"), int32(fs::file_size(Stage("Example"))));
    // A folder's size is everything inside it, the link counted as its own length.
    int64 docs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Stage("Example Docs"))) {
        if (entry.is_symlink())
            docs += int64(fs::read_symlink(entry.path()).string().size());
        else if (entry.is_regular_file())
            docs += int64(entry.file_size());
    }
    EXPECT_EQ(Item(1).GetInt32("file_size"), docs);
    // The true size travels beside the 32-bit one.
    EXPECT_EQ(Item(1).GetInt64("VQC:file_size"), docs);
    EXPECT_EQ(Item(0).GetInt64("VQC:file_size"), int64(fs::file_size(Stage("Example"))));
}

TEST_F(ExampleInstaller, InstallPoliciesAreStringsWithDefaults)
{
    // Fetches an item's install_meta. If the message is absent, the test is marked failed but an
    // empty message is still returned.
    auto meta = [this](int32 index) {
        BMessage item = Item(index), result;
        EXPECT_EQ(item.FindMessage("install_meta", &result), B_OK);
        return result;
    };
    BMessage program = meta(0);
    // Every policy, booleans included, is stored as a string such as "True" or "False".
    EXPECT_EQ(program.GetString("optional"), "False");
    EXPECT_EQ(program.GetString("destination"), "User Selected");
    EXPECT_EQ(program.GetString("destination_exists"), "Replace");
    EXPECT_EQ(program.GetString("link"), "User Deskbar"); // a menu entry
    EXPECT_EQ(program.GetString("categories"), "Utility;");
    EXPECT_EQ(program.GetString("terminal"), "True");
    // VQC:icon sits on the item itself, beside install_meta rather than inside it.
    EXPECT_TRUE(Item(0).HasMessage("VQC:icon"));
    EXPECT_EQ(program.GetString("link_exists"), "Replace");
    EXPECT_EQ(program.GetString("deinstallable"), "True");
    EXPECT_EQ(program.GetString("auto_launch"), "True");
    EXPECT_EQ(program.GetString("auto_launch_reason"), "Example greets you once and quits.");
    EXPECT_EQ(program.GetString("app_version"), "1.0");

    BMessage readme = meta(2);
    EXPECT_EQ(readme.GetString("destination"), "User Selected");
    EXPECT_EQ(readme.GetString("destination_exists"), "Rename");
    EXPECT_EQ(readme.GetString("link"), "None");
    EXPECT_EQ(readme.GetString("link_exists"), "Prompt");
    EXPECT_EQ(readme.GetString("auto_launch"), "False");
    // Every policy key must be present on README.txt as a string.
    for (const char* key : {"optional", "destination", "destination_exists", "link", "link_exists",
                            "deinstallable", "auto_launch", "auto_launch_reason", "app_version"})
        EXPECT_TRUE(readme.HasString(key)) << key;

    // Item 3 is optional; item 4 goes into the custom folder "Example Settings" and cannot be
    // deinstalled.
    EXPECT_EQ(meta(3).GetString("optional"), "True");
    EXPECT_EQ(meta(4).GetString("destination"), "Example Settings");
    EXPECT_EQ(meta(4).GetString("deinstallable"), "False");
}

TEST_F(ExampleInstaller, ItemArchivesExtractBackToTheirSources)
{
    scratch::Dir out("extracted");
    LibAppResource resources(sInstaller.c_str(), B_READ_ONLY);
    for (int32 index = 0; index < 5; index++) {
        SCOPED_TRACE(kItemNames[index]);
        const std::string destination = out / kItemNames[index];
        // Each archive must unpack into a tree equal to its staged source, as Tree reports them.
        ASSERT_TRUE(resources.ExtractEntry(2100 + index, destination.c_str(), true));
        EXPECT_EQ(Tree(destination), Tree(Stage(kItemNames[index])));
    }
    // The link comes back as a link, with its relative target unchanged.
    EXPECT_EQ(fs::read_symlink(out / "Example Docs/Read Me First"), "Guide/Getting Started.txt");

    // The deinstaller is extracted under "<app_name> <version> Deinstaller", here "Example 1.0
    // Deinstaller". It must match the deinstaller copy byte for byte and be executable by its
    // owner.
    const std::string deinstaller = out / "Example 1.0 Deinstaller";
    ASSERT_TRUE(resources.ExtractEntry(2001, deinstaller.c_str(), true));
    EXPECT_EQ(scratch::ReadFile(deinstaller), scratch::ReadFile(sDeinstaller));
    EXPECT_NE(fs::status(deinstaller).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ExampleInstaller, DumpListsEveryResourceAndTheConfiguration)
{
    scratch::Dir work("dump");
    RunResult run = RunBuilder({"--dump", sInstaller}, work);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"VQC:configuration", "Unvelquor", "Example Docs", "README.txt",
                             "Example Extras", "Example.settings"})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    // The ids are padded with spaces so that, for example, " 2100 " cannot match inside a longer
    // number.
    for (const char* id : {" 2001 ", " 2002 ", " 2100 ", " 2104 "})
        EXPECT_NE(run.out.find(id), std::string::npos) << id;
    // The dump must print the resource type codes CSTR and RAWT.
    EXPECT_NE(run.out.find("CSTR"), std::string::npos);
    EXPECT_NE(run.out.find("RAWT"), std::string::npos);
    for (const char* key : {"app_name", "install_file", "install_meta", "file_icon",
                            "VQC:deinstaller_size", "\"Example Software\""})
        EXPECT_NE(run.out.find(key), std::string::npos) << key;
}

// A plain program has no configuration resource, so --dump exits 1 and says so. A missing file
// also exits 1, not the usage status 2.
TEST(VelquorBuild, DumpOfAFileWithoutConfigurationFails)
{
    scratch::Dir work("dump-plain");
    const std::string plain = work / "plain";
    fs::copy_file(VELQUOR_EXAMPLE_PROGRAM, plain);
    RunResult run = RunBuilder({"--dump", plain}, work);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no configuration"), std::string::npos) << run.err;
    EXPECT_EQ(RunBuilder({"--dump", work / "missing"}, work).status, 1);
}

TEST(VelquorBuild, CarriesTheHelpFileUnderItsSignatureName)
{
    scratch::Dir work("help");
    scratch::WriteFile(work / "docs.help", "<help>text</help>\n");
    scratch::WriteFile(work / "item.txt", "item\n");
    scratch::WriteFile(work / "m.json", R"({"app_name": "Helped", "deinstaller": null,
        "help": "docs.help", "install_file": [{"source": "item.txt"}]})");
    fs::copy_file(VELQUOR_STUB, work / "stub");
    RunResult run = RunBuilder({"--stub", work / "stub", work / "m.json", work / "out"}, work);
    ASSERT_EQ(run.status, 0) << run.err;

    LibAppResource resources((work / "out").c_str(), B_READ_ONLY);
    const char* name = nullptr;
    ASSERT_TRUE(resources.GetResourceInfo(config::kArchiveResourceType, 2002, &name, nullptr));
    // With a help key, resource 2002 is named "hv:help". Because "deinstaller" is null, neither
    // resource 2001 nor VQC:deinstaller_size is written.
    EXPECT_STREQ(name, "hv:help");
    EXPECT_FALSE(resources.HasResource(config::kArchiveResourceType, 2001));
    const std::string archive = work / "help.zip";
    // Resource 2002 is a zip: unpacked, it holds a single entry named
    // InstallerWriter::kHelpEntryName with the help file's text.
    ASSERT_TRUE(resources.ExtractEntry(2002, archive.c_str(), false));
    scratch::Dir unpacked("help-unpacked");
    ASSERT_TRUE(LibUnzip(archive.c_str(), unpacked.Path().c_str()));
    EXPECT_EQ(Tree(unpacked.Path()).size(), 2u); // the folder and the one entry
    EXPECT_EQ(scratch::ReadFile(unpacked / InstallerWriter::kHelpEntryName), "<help>text</help>\n");

    BMessage config;
    ASSERT_EQ(config.Unflatten(resources.FindResource(config::kConfigResourceType, 2002)), B_OK);
    EXPECT_FALSE(config.HasInt32("VQC:deinstaller_size"));
}

TEST(VelquorBuild, AnInstallerUsedAsStubLosesItsOldItems)
{
    scratch::Dir work("restub");
    scratch::WriteFile(work / "a.txt", "a\n");
    scratch::WriteFile(work / "b.txt", "b\n");
    scratch::WriteFile(work / "two.json", R"({"app_name": "Two", "deinstaller": null,
        "install_file": [{"source": "a.txt"}, {"source": "b.txt"}]})");
    scratch::WriteFile(work / "one.json", R"({"app_name": "One", "deinstaller": null,
        "install_file": [{"source": "b.txt"}]})");
    fs::copy_file(VELQUOR_STUB, work / "stub");
    // First "two" is built with a.txt and b.txt; then that installer becomes the stub for "one".
    ASSERT_EQ(RunBuilder({"--stub", work / "stub", work / "two.json", work / "two"}, work).status,
              0);
    RunResult run = RunBuilder({"--stub", work / "two", work / "one.json", work / "one"}, work);
    ASSERT_EQ(run.status, 0) << run.err;

    LibAppResource resources((work / "one").c_str(), B_READ_ONLY);
    const char* name = nullptr;
    ASSERT_TRUE(resources.GetResourceInfo(config::kArchiveResourceType, 2100, &name, nullptr));
    // Only b.txt remains at 2100 and nothing exists at 2101, so a.txt's archive from "two" has
    // been dropped.
    EXPECT_STREQ(name, "b.txt");
    EXPECT_FALSE(resources.HasResource(config::kArchiveResourceType, 2101));
    // The stub's own resources, the configuration, the one item and the digest manifest.
    LibAppResource stub((work / "stub").c_str(), B_READ_ONLY);
    // The count is taken against the plain stub, so any resource kept over from "two" would raise
    // it.
    EXPECT_EQ(resources.CountResources(), stub.CountResources() + 3);
}

// Each bad manifest must exit 2, print exactly one stderr line that starts its message with the
// key path, and leave an existing out file untouched.
TEST(VelquorBuild, RejectsBadManifestsNamingTheKeyAndWritesNothing)
{
    scratch::Dir work("bad");
    scratch::WriteFile(work / "item.txt", "item\n");
    fs::copy_file(VELQUOR_STUB, work / "stub");
    // This content must survive every refused build unchanged.
    scratch::WriteFile(work / "out", "previous installer");
    struct Case {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"app_name": "A", "install_file": [{"source": "item.txt"}], "colour": 1})", "colour"},
        {R"({"app_name": 5, "install_file": [{"source": "item.txt"}]})", "app_name"},
        {R"({"app_name": "A", "install_file": [{"source": "gone.txt"}]})",
         "install_file[0].source"},
        {R"({"app_name": "A", "install_file": [{"source": "item.txt",
            "destination_exists": "Overwrite"}]})",
         "install_file[0].destination_exists"},
        {R"({"app_name": "A", "install_file": [{"source": "item.txt",
            "destination": 7}]})",
         "install_file[0].destination"},
        {"{\"app_name\": \"A\\u0000B\", \"install_file\": [{\"source\": \"item.txt\"}]}",
         "app_name"},
        {R"({"app_name": "A", "install_file": [{"source": "item.txt", "optional": "yes"}]})",
         "install_file[0].optional"},
        {R"({"app_name": "A", "install_file": []})", "install_file"},
        {R"({"app_name": "A", "install_file": [{"source": "item.txt"}] )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        scratch::WriteFile(work / "m.json", c.json);
        RunResult run = RunBuilder({"--stub", work / "stub", work / "m.json", work / "out"}, work);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(std::string(c.key) + ":"), std::string::npos) << run.err;
        // Exactly one newline means a single message line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(scratch::ReadFile(work / "out"), "previous installer");
    }
}

TEST(VelquorBuild, RejectsABadCommandLine)
{
    scratch::Dir work("usage");
    // No arguments, one argument and an unknown option all exit with status 2.
    EXPECT_EQ(RunBuilder({}, work).status, 2);
    EXPECT_EQ(RunBuilder({"only-one"}, work).status, 2);
    EXPECT_EQ(RunBuilder({"--bogus", "a", "b"}, work).status, 2);
    // A stub path that does not exist exits 2, mentions the stub and creates no output.
    RunResult run = RunBuilder({"--stub", work / "no-stub", work / "m.json", work / "out"}, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("stub"), std::string::npos);
    EXPECT_FALSE(scratch::Exists(work / "out"));
    // A folder given as the manifest is a bad manifest.
    fs::copy_file(VELQUOR_STUB, work / "stub");
    // The scratch folder itself is passed as the manifest.
    run = RunBuilder({"--stub", work / "stub", work.Path(), work / "out"}, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not a readable file"), std::string::npos) << run.err;
    EXPECT_FALSE(scratch::Exists(work / "out"));
}
