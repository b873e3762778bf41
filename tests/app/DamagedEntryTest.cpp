// An item whose archive breaks in its middle entry: the entries unpacked before it are
// tagged and listed as they are written, and the run takes them all away again, whether
// it goes on with the other items or is undone.
#include "../package/ArchiveFixtures.h"
#include "ConfigurationLoader.h"
#include "InstallerFixture.h"
#include "Trash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace installers;

struct Damage {
    const char* name;
    fixtures::ZipEntry second; // the broken entry between two sound ones
    bool flipData;             // its stored bytes changed after the checksum was taken
};

// Every path below root, as relative paths.
std::vector<std::string> Paths(const std::string& root)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.push_back(fs::relative(entry.path(), root).string());
    return paths;
}

// An installer of the items Tool and Tree (from sources), Tree's archive broken by damage.
std::string BuildDamaged(const scratch::Dir& work, const scratch::Dir& sources,
                         const Damage& damage)
{
    Package package(work.Path());
    package.AddItem(sources / "Tool", Meta("False", "User Selected"));
    package.AddItem(sources / "Tree", Meta("False", "User Selected"));
    const std::string installer = package.Build();
    std::string zip = fixtures::MakeZip({fixtures::FolderEntry("Tree"),
                                         {"Tree/a.txt", "first entry"},
                                         damage.second,
                                         {"Tree/c.txt", "third entry"}});
    if (damage.flipData)
        zip[zip.find("second entry") + 3] ^= 0x20;
    LibAppResource resources(installer.c_str(), B_READ_WRITE);
    if (resources.AddResource(config::kArchiveResourceType, config::kItemResourceBase + 1,
                              zip.data(), zip.size(), "Tree") != B_OK ||
        resources.Sync() != B_OK)
        return std::string();
    return installer;
}

} // namespace

TEST(DamagedEntry, EntriesBeforeABrokenOneLeaveNoTraceWhenTheRunEndsOrIsUndone)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    scratch::Dir sources("damaged-sources");
    scratch::WriteFile(sources / "Tool", "#!/bin/sh\necho tool\n");
    scratch::WriteFile(sources / "Tree/a.txt", "placeholder\n");
    fixtures::ZipEntry cut{"Tree/b.txt", "second entry"};
    cut.method = 8; // a stored deflate block that ends after two of its five bytes
    cut.deflated = std::string("\x00\x05\x00\xfa\xff"
                               "se",
                               7);
    fixtures::ZipEntry shorter{"Tree/b.txt", "second entry"};
    shorter.declared = 4096;
    const std::vector<Damage> damages = {
        {"bad checksum", {"Tree/b.txt", "second entry"}, true},
        {"deflated data cut short", cut, false},
        {"data shorter than declared", shorter, false},
    };
    for (const Damage& damage : damages) {
        for (const char* onFailure : {"keep", "undo"}) {
            SCOPED_TRACE(std::string(damage.name) + ", " + onFailure);
            scratch::Dir work("damaged-work");
            scratch::Dir destination("damaged-destination");
            // A user's file beside the installation folder stays in every case.
            scratch::WriteFile(destination / "mine.txt", "mine\n");
            const std::string installer = BuildDamaged(work, sources, damage);
            ASSERT_FALSE(installer.empty());

            Outcome run = RunProgram({installer, "--unattended", "--destination",
                                      destination.Path(), "--on-failure", onFailure});
            EXPECT_NE(run.err.find("could not be installed:\n\tTree"), std::string::npos)
                << run.err;
            const bool undone = std::string(onFailure) == "undo";
            EXPECT_EQ(run.status, 4) << run.err;
            EXPECT_EQ(scratch::ReadFile(destination / "mine.txt"), "mine\n");
            std::vector<std::string> left = Paths(destination.Path());
            if (undone) {
                EXPECT_EQ(left, std::vector<std::string>{"mine.txt"});
                continue;
            }
            EXPECT_TRUE(fs::exists(destination / "Sample/Tool"));
            for (const std::string& path : left) {
                EXPECT_EQ(path.find("Tree"), std::string::npos) << path;
                EXPECT_EQ(path.find(".txt"), path == "mine.txt" ? 4u : std::string::npos) << path;
                EXPECT_EQ(path.find(".velquor-unpack"), std::string::npos) << path;
            }
            // The deinstaller is told of what stands, nothing of the broken item.
            BMessage records;
            ASSERT_EQ(LoadConfiguration(&records,
                                        (destination / "Sample/Sample 1.0 Deinstaller").c_str()),
                      B_OK);
            const char* record = nullptr;
            int32 tool = 0;
            for (int32 i = 0; records.FindString(config::kRecordInstalled, i, &record) == B_OK;
                 i++) {
                EXPECT_EQ(std::string(record).find("Tree"), std::string::npos) << record;
                tool += std::string(record) == destination / "Sample/Tool" ? 1 : 0;
            }
            EXPECT_EQ(tool, 1);
        }
    }
}

// An undone run gives back the earlier installation folder it moved to the Trash, with
// what the user kept in it; a run that is kept leaves it in the Trash, as it said.
TEST(DamagedEntry, AnUndoneRunBringsBackTheEarlierFolderItTrashed)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    scratch::Dir sources("trashed-sources");
    scratch::WriteFile(sources / "Tool", "#!/bin/sh\necho tool\n");
    scratch::WriteFile(sources / "Tree/a.txt", "placeholder\n");
    const Damage damage{"bad checksum", {"Tree/b.txt", "second entry"}, true};
    for (const char* onFailure : {"undo", "keep"}) {
        SCOPED_TRACE(onFailure);
        scratch::Dir work("trashed-work");
        scratch::Dir destination("trashed-destination");
        scratch::WriteFile(destination / "Sample/notes.txt", "the user's notes\n");
        const std::string installer = BuildDamaged(work, sources, damage);
        ASSERT_FALSE(installer.empty());
        std::string trash;
        ASSERT_EQ(Trash::GetFolder(&trash, true), B_OK);
        const std::string trashed = Trash::TrashPath("Sample");

        Outcome run = RunProgram({installer, "--unattended", "--destination", destination.Path(),
                                  "--on-failure", onFailure});
        EXPECT_EQ(run.status, 4) << run.err;
        EXPECT_NE(run.out.find("to the Trash"), std::string::npos) << run.out;
        if (std::string(onFailure) == "undo") {
            EXPECT_EQ(Paths(destination.Path()),
                      (std::vector<std::string>{"Sample", "Sample/notes.txt"}));
            EXPECT_EQ(scratch::ReadFile(destination / "Sample/notes.txt"), "the user's notes\n");
            EXPECT_FALSE(fs::exists(trashed)) << trashed;
        } else {
            EXPECT_TRUE(fs::exists(destination / "Sample/Tool"));
            EXPECT_EQ(scratch::ReadFile(trashed + "/notes.txt"), "the user's notes\n");
            fs::remove_all(trashed);
            Trash::RemoveInfo("Sample");
        }
    }
}
