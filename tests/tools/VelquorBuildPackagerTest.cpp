// The builder as a packager meets it: help and version, finding its stub, refusing
// programs that are not ours, warnings, full disks, links, long names, size limits and
// reproducible output.
#include "BuilderFixtures.h"

#include "../lib/TestMount.h"

#include "Configuration.h"
#include "InstallerWriter.h"
#include "LibAppResource.h"
#include "ManifestReader.h"
#include "Message.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

using namespace builder_fixtures;

namespace
{

// A one-item manifest with "deinstaller": null; the refusal cases bring in their stub and
// deinstaller through options instead.
constexpr const char* kOneItem =
    R"({"app_name": "One", "deinstaller": null, "install_file": [{"source": "item.txt"}]})";

// Sets an environment variable for the length of a scope.
class ScopedEnv
{
public:
    // fName keeps the pointer it is given rather than a copy, so name must outlive the object; the
    // tests pass string literals.
    ScopedEnv(const char* name, const char* value) : fName(name)
    {
        // Whether the variable existed and its value are saved first, copied into a std::string
        // because the getenv pointer may not survive the setenv that follows.
        const char* old = getenv(name);
        fHad = old != nullptr;
        if (fHad)
            fOld = old;
        // The last argument 1 makes setenv overwrite any value already set.
        setenv(name, value, 1);
    }
    // Restores the saved value, or removes the variable if there was none. Nested scopes on one
    // name unwind in reverse order: in SourceDateEpochMakesCopiesOfATreeBuildAlike, "yesterday"
    // gives way to "1000000000", and that gives way to whatever was set before the test.
    ~ScopedEnv()
    {
        if (fHad)
            setenv(fName, fOld.c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    bool fHad = false;
    std::string fOld;
};

// Walks only the top level of work and returns true when every entry's name is in keep. At the
// first other name it records a test failure naming it and returns false, so the caller's
// EXPECT_TRUE shows which file the builder left behind.
bool NothingButTheManifestFolder(const scratch::Dir& work, const std::vector<std::string>& keep)
{
    for (const auto& entry : fs::directory_iterator(work.Path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) {
            ADD_FAILURE() << "left behind: " << name;
            return false;
        }
    }
    return true;
}

// Opens a built installer, unflattens its configuration and returns the install_file item at
// index. It uses EXPECT_EQ because gtest's ASSERT macros only work in void functions; if the
// lookups fail, an empty BMessage comes back and the caller's own checks fail.
BMessage ItemOf(const std::string& installer, int32 index)
{
    LibAppResource resources(installer.c_str(), B_READ_ONLY);
    BMessage config, instructions, item;
    EXPECT_EQ(config.Unflatten(resources.FindResource(config::kConfigResourceType, 2002)), B_OK);
    config.FindMessage(config::kInstallInstructions, &instructions);
    instructions.FindMessage(config::kInstallFile, index, &item);
    return item;
}

} // namespace

// Help goes to standard output, names the usage line, the --stub option and the manifest
// documentation, and writes nothing to stderr.
TEST(VelquorBuildPackager, HelpAndVersionAnswerOnStandardOutputAndExitZero)
{
    scratch::Dir work("help-version");
    RunResult help = RunBuilder({"--help"}, work);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("usage: velquor-build"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--stub"), std::string::npos);
    EXPECT_NE(help.out.find("docs/manifest.md"), std::string::npos);
    EXPECT_TRUE(help.err.empty()) << help.err;
    RunResult version = RunBuilder({"--version"}, work);
    EXPECT_EQ(version.status, 0) << version.err;
    // The version line is compared exactly, trailing newline included.
    EXPECT_EQ(version.out, "velquor-build 1.1.0\n");
    // Help wins wherever it stands.
    EXPECT_EQ(RunBuilder({"manifest.json", "--help"}, work).status, 0);
}

// Neither --stub nor a "deinstaller" key is given, so the builder must locate both by itself. The
// output still has to pass InstallerWriter::IsStub and carry resource 2001 of the archive type,
// which holds the deinstaller.
TEST(VelquorBuildPackager, FindsTheStubAndDeinstallerOfItsBuildTree)
{
    scratch::Dir work("found");
    scratch::WriteFile(work / "item.txt", "item\n");
    scratch::WriteFile(work / "m.json", R"({"app_name": "Found",
        "install_file": [{"source": "item.txt"}]})");
    RunResult run = RunBuilder({work / "m.json", work / "out"}, work);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string problem;
    EXPECT_TRUE(InstallerWriter::IsStub(work / "out", &problem)) << problem;
    LibAppResource resources((work / "out").c_str(), B_READ_ONLY);
    EXPECT_TRUE(resources.HasResource(config::kArchiveResourceType, 2001));
}

// Every case must exit with status 2, say on stderr why the program was refused, and create no
// output file.
TEST(VelquorBuildPackager, RefusesStubsAndDeinstallersThatAreNotOurs)
{
    scratch::Dir work("not-ours");
    scratch::WriteFile(work / "item.txt", "item\n");
    scratch::WriteFile(work / "m.json", kOneItem);
    fs::create_directory(work / "folder");
    // stranger is a real program that must be refused both as a stub and as a deinstaller.
    const std::string stranger = VELQUOR_EXAMPLE_PROGRAM;
    // The third and last cases swap the build tree's own deinstaller and stub. This shows the
    // check tells the two kinds apart, instead of accepting any program from the build tree.
    struct Case {
        std::vector<std::string> options;
        const char* words;
    } cases[] = {
        {{"--stub", stranger}, "is not a Velquor installer stub"},
        {{"--stub", work / "folder"}, "is a folder"},
        {{"--stub", VELQUOR_DEINSTALLER}, "is not a Velquor installer stub"},
        {{"--stub", VELQUOR_STUB, "--deinstaller", stranger}, "is not a Velquor deinstaller"},
        {{"--stub", VELQUOR_STUB, "--deinstaller", work / "folder"}, "is a folder"},
        {{"--stub", VELQUOR_STUB, "--deinstaller", VELQUOR_STUB}, "is not a Velquor deinstaller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[1] + " " + c.words);
        // Options come first, followed by the manifest and the output path, as on a real command
        // line.
        std::vector<std::string> arguments = c.options;
        arguments.push_back(work / "m.json");
        arguments.push_back(work / "out");
        RunResult run = RunBuilder(arguments, work);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_FALSE(scratch::Exists(work / "out"));
    }
    // The manifest's own deinstaller is held to the same rule.
    scratch::WriteFile(work / "d.json", R"({"app_name": "D", "deinstaller": ")" + stranger +
                                            R"(", "install_file": [{"source": "item.txt"}]})");
    // Only --stub is passed, so the deinstaller to check comes from d.json alone.
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "d.json", work / "out"}, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is not a Velquor deinstaller"), std::string::npos) << run.err;
    EXPECT_FALSE(scratch::Exists(work / "out"));
}

// "Apps" is not a known folder name. The build still succeeds with status 0, and stderr carries a
// warning that names the key path and quotes valid names such as "Applications".
TEST(VelquorBuildPackager, UnknownFolderNamesWarnWithTheValidNamesAndStillBuild)
{
    scratch::Dir work("warn");
    scratch::WriteFile(work / "item.txt", "item\n");
    scratch::WriteFile(work / "m.json", R"({"app_name": "W", "deinstaller": null,
        "install_file": [{"source": "item.txt", "destination": "Apps"}]})");
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "m.json", work / "out"}, work);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: install_file[0].destination: unknown folder \"Apps\""),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\"Applications\""), std::string::npos) << run.err;
    EXPECT_TRUE(scratch::Exists(work / "out"));
}

TEST(VelquorBuildPackager, AFullDiskLeavesNothingBehindAndSaysENOSPC)
{
    // The tmpfs holds the stub plus 512 KiB. A stub of 3,145,728 bytes, for example, gives 3072 +
    // 512 = 3584k: room for the copy of the stub but not for the 2 MiB of noise packed after it.
    const uintmax_t stubSize = fs::file_size(VELQUOR_STUB);
    TestMount disk("tmpfs", "size=" + std::to_string(stubSize / 1024 + 512) + "k");
    // The test is skipped when no tmpfs can be mounted here.
    SKIP_UNLESS_MOUNTED(disk);
    scratch::Dir work("full");
    // Two megabytes that do not compress.
    std::string noise(2 << 20, '\0');
    // Each step multiplies and adds, and the top byte of the state fills one char. The bytes look
    // random, so compression cannot shrink the 2 << 20 = 2,097,152 bytes below what the mount has
    // left.
    uint32 state = 12345;
    for (char& c : noise) {
        state = state * 1103515245 + 12345;
        c = char(state >> 24);
    }
    scratch::WriteFile(work / "noise.bin", noise);
    scratch::WriteFile(work / "m.json", R"({"app_name": "Full", "deinstaller": null,
        "install_file": [{"source": "noise.bin"}]})");
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "m.json", disk / "out"}, work);
    // Status 1 rather than 2, because the manifest is valid and the failure comes while writing.
    // stderr must give ENOSPC with its text and not a generic I/O error, and the mount must be
    // empty afterwards, so no partial installer remains.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ENOSPC"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no space left"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Input/output"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(disk.Path()));

    // Even the stub does not fit: the copy fails, and nothing stays either.
    TestMount tiny("tmpfs", "size=64k");
    SKIP_UNLESS_MOUNTED(tiny);
    // Failure must now come while the stub is copied, before any item is packed, and again the
    // mount must end empty.
    run = RunBuilder({"--stub", VELQUOR_STUB, work / "m.json", tiny / "out"}, work);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no space left on the device (ENOSPC)"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(tiny.Path()));
}

TEST(VelquorBuildPackager, ALinkToAFolderIsPackedAsTheFolderItNames)
{
    scratch::Dir work("linked");
    scratch::WriteFile(work / "real/inner.txt", "inner\n");
    fs::create_directory(work / "pkg");
    // The link is absolute and points outside pkg. The item must still be packed under the link's
    // own name, as a folder holding the target's contents.
    fs::create_symlink(work / "real", work / "pkg/Linked"); // absolute, as packagers make them
    scratch::WriteFile(work / "pkg/m.json", R"({"app_name": "L", "deinstaller": null,
        "install_file": [{"source": "Linked"}]})");
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "pkg/m.json", work / "out"}, work);
    ASSERT_EQ(run.status, 0) << run.err;
    // VQC:file_size 6 is the length of "inner\n", the only file inside the linked folder.
    const BMessage item = ItemOf(work / "out", 0);
    EXPECT_EQ(item.GetString("file_name"), "Linked");
    EXPECT_EQ(item.GetInt8("file_type"), config::kItemFolder);
    EXPECT_EQ(item.GetInt64("VQC:file_size"), 6);

    LibAppResource resources((work / "out").c_str(), B_READ_ONLY);
    const char* name = nullptr;
    // The archive resource for the first item is 2100, named after the item.
    ASSERT_TRUE(resources.GetResourceInfo(config::kArchiveResourceType, 2100, &name, nullptr));
    EXPECT_STREQ(name, "Linked");
    scratch::Dir out("linked-out");
    // symlink_status does not follow links, so is_directory holds only if extraction made a real
    // folder rather than a link.
    ASSERT_TRUE(resources.ExtractEntry(2100, (out / "Linked").c_str(), true));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "Linked")));
    EXPECT_EQ(scratch::ReadFile(out / "Linked/inner.txt"), "inner\n");
}

// For every over-long name the build must exit 2, start a message with the key path, mention the
// 255 limit and write no output.
TEST(VelquorBuildPackager, NamesLongerThanAFileSystemAllowsAreRefusedWhenBuilding)
{
    scratch::Dir work("long");
    scratch::WriteFile(work / "item.txt", "item\n");
    // 245 characters for app_name alone is under 255. The deinstaller file name "<app_name>
    // <version> Deinstaller" is longer still: it reaches at least 245 + 12 for " Deinstaller" =
    // 257. In the version case, "A " + 245 + " Deinstaller" gives 259.
    const std::string longName(245, 'n');
    // The custom_sub_dir case starts with a short "ok/" and then one component of 256 characters.
    // The limit therefore applies to each path component, not only to the whole path.
    struct Case {
        std::string json;
        const char* key;
    } cases[] = {
        // "<app_name> <version> Deinstaller" is a file the installation places.
        {R"({"app_name": ")" + longName + R"(", "install_file": [{"source": "item.txt"}]})",
         "app_name"},
        {R"({"app_name": "A", "version": ")" + longName +
             R"(", "install_file": [{"source": "item.txt"}]})",
         "version"},
        {R"({"app_name": "A", "opt_created_folder": ")" + std::string(256, 'f') +
             R"(", "install_file": [{"source": "item.txt"}]})",
         "opt_created_folder"},
        {R"({"app_name": "A", "custom_folder": [{"custom_folder_name": "C",
            "custom_root_dir": "User", "custom_sub_dir": "ok/)" +
             std::string(256, 's') + R"("}], "install_file": [{"source": "item.txt"}]})",
         "custom_folder[0].custom_sub_dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        scratch::WriteFile(work / "m.json", c.json);
        RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "m.json", work / "out"}, work);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(std::string(c.key) + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("255"), std::string::npos) << run.err;
        EXPECT_FALSE(scratch::Exists(work / "out"));
    }
}

// Only what is packed counts against the format's 4 GiB: 5 GiB of zeros pack into a few
// megabytes and make an installer.
TEST(VelquorBuildPackager, FilesBeyond4GiBThatPackSmallMakeAnInstaller)
{
    scratch::Dir work("huge");
    {
        // The stream opens and closes inside its own block, so the file exists and is closed
        // before resize_file extends it to uint64_t(5) << 30 = 5,368,709,120 bytes without writing
        // data.
        std::ofstream sparse(work / "huge.bin");
    }
    std::error_code error;
    fs::resize_file(work / "huge.bin", uint64_t(5) << 30, error);
    const fs::space_info space = fs::space(work.Path(), error);
    // Skips when the volume cannot be queried or has less than 256 MiB (268,435,456 bytes) free
    // for the installer.
    if (error || space.available < (uint64_t(256) << 20))
        GTEST_SKIP() << "the scratch volume cannot hold a sparse 5 GiB file and its installer";
    scratch::WriteFile(work / "m.json", R"({"app_name": "Huge", "deinstaller": null,
        "install_file": [{"source": "huge.bin"}]})");
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, work / "m.json", work / "out"}, work);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat stub = {}, built = {};
    ASSERT_EQ(stat(VELQUOR_STUB, &stub), 0);
    ASSERT_EQ(stat((work / "out").c_str(), &built), 0) << run.err;
    // The installer may grow past the stub by less than 64 MiB (67,108,864 bytes), so the zeros
    // must have been compressed rather than stored.
    EXPECT_LT(built.st_size - stub.st_size, off_t(64) << 20);
    // Only the two inputs and the output may remain in work; any temporary file would fail this.
    EXPECT_TRUE(NothingButTheManifestFolder(work, {"huge.bin", "m.json", "out"}));

    // The 32-bit size of such an item is clamped; the true size travels beside it.
    ManifestReader reader;
    // The manifest is read straight through ManifestReader, without building, to inspect the
    // plan's configuration. 5,368,709,120 is past int32's 2,147,483,647, so file_size holds that
    // maximum and VQC:file_size the exact value.
    BuildPlan plan = reader.Read(work / "m.json");
    BMessage instructions, item;
    plan.configuration.FindMessage(config::kInstallInstructions, &instructions);
    instructions.FindMessage(config::kInstallFile, 0, &item);
    EXPECT_EQ(item.GetInt32("file_size"), std::numeric_limits<int32>::max());
    EXPECT_EQ(item.GetInt64("VQC:file_size"), int64(5) << 30);
}

// Two builds from identical inputs into differently named outputs must match byte for byte.
TEST(VelquorBuildPackager, TwoBuildsOfTheSamePackageAreByteIdentical)
{
    scratch::Dir work("reproducible");
    const std::string manifest = StageExample(work / "stage");
    RunResult first = RunBuilder(
        {"--stub", VELQUOR_STUB, "--deinstaller", VELQUOR_DEINSTALLER, manifest, work / "one"},
        work);
    ASSERT_EQ(first.status, 0) << first.err;
    RunResult second = RunBuilder(
        {"--stub", VELQUOR_STUB, "--deinstaller", VELQUOR_DEINSTALLER, manifest, work / "two"},
        work);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string one = scratch::ReadFile(work / "one");
    // EXPECT_TRUE on == is used instead of EXPECT_EQ, so a failure does not print two whole
    // installers.
    EXPECT_TRUE(one == scratch::ReadFile(work / "two"));
    // No path of the build machine travels in the installer.
    EXPECT_EQ(one.find(work.Path()), std::string::npos);
    // Neither this test's folder nor the scratch root may appear anywhere in the bytes, which
    // rules out absolute build-machine paths in the installer.
    EXPECT_EQ(one.find(scratch::Root()), std::string::npos);
}

TEST(VelquorBuildPackager, SourceDateEpochMakesCopiesOfATreeBuildAlike)
{
    scratch::Dir work("source-date");
    const std::string first = StageExample(work / "first");
    const std::string second = StageExample(work / "second"); // made later, fresh times
    // Set before the loop so both builds see 1000000000. The two staged copies have different file
    // times, yet the installers must be identical.
    ScopedEnv epoch("SOURCE_DATE_EPOCH", "1000000000");
    for (const std::string& manifest : {first, second}) {
        RunResult run = RunBuilder({"--stub", VELQUOR_STUB, "--deinstaller", VELQUOR_DEINSTALLER,
                                    manifest, manifest + ".installer"},
                                   work);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_TRUE(scratch::ReadFile(first + ".installer") ==
                scratch::ReadFile(second + ".installer"));
    // All three dates of item 2 must be the epoch rather than the staged file's times.
    const BMessage item = ItemOf(first + ".installer", 2);
    for (const char* date : {"file_creation", "file_modified", "file_accessed"})
        EXPECT_EQ(item.GetInt64(date), 1000000000) << date;

    // The archived entries carry the clamped time too.
    LibAppResource resources((first + ".installer").c_str(), B_READ_ONLY);
    scratch::Dir out("source-date-out");
    // Entry 2101 unpacks as Docs. lstat reads Guide itself, without following a link, and its
    // mtime must be the epoch as well.
    ASSERT_TRUE(resources.ExtractEntry(2101, (out / "Docs").c_str(), true));
    struct stat facts;
    ASSERT_EQ(lstat((out / "Docs/Guide").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mtime, 1000000000);

    // A value that is not a number fails the build with status 2 and a message starting with the
    // variable's name. This scope ends before epoch's does.
    ScopedEnv bad("SOURCE_DATE_EPOCH", "yesterday");
    RunResult run = RunBuilder({"--stub", VELQUOR_STUB, first, work / "bad"}, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("SOURCE_DATE_EPOCH: "), std::string::npos) << run.err;
}
