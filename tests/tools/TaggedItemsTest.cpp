// Items of every kind, built by velquor-build and installed unattended: each entry carries
// what a walk over the placed item would have given it (the deinstall tag, the run's
// installation id, its file type), the deinstaller lists each entry once and removes them.
#include "BuilderFixtures.h"

#include "Configuration.h"
#include "ConfigurationLoader.h"
#include "InstallJournal.h"
#include "Message.h"
#include "Node.h"
#include "TreeOps.h"
#include "TypeIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using builder_fixtures::RunBuilder;
using builder_fixtures::ShellQuoted;

// Written on each reference copy as the deinstall tag, so it must match the tag the installer
// builds from the manifest. Its fields are the manifest's app name, version, release date, company
// and support email, in that order, each followed by a semicolon. If either side changes alone,
// the attribute comparison fails.
constexpr const char* kTag = "Kinds;2.0;03/04/2025;Kinds Co;help@kinds.example;";

// Every attribute of the entry (a link as itself): name, type code and bytes.
std::string Attributes(const std::string& path)
{
    // An entry that cannot be opened yields a fixed marker string, so the comparison still sees it
    // as an entry instead of stopping the test.
    BNode node(path.c_str());
    if (node.InitCheck() != B_OK)
        return "<unopenable>";
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH];
    node.RewindAttrs();
    // Names are collected first and sorted at the next step, so the description does not depend on
    // the order the file system returns attributes in, which can differ between the placed entry
    // and its reference copy.
    while (node.GetNextAttrName(name) == B_OK)
        names.emplace_back(name);
    std::sort(names.begin(), names.end());
    std::string described;
    for (const std::string& attribute : names) {
        type_code type = 0;
        std::vector<uint8> data;
        node.ReadAttrData(attribute.c_str(), &type, &data);
        // Each attribute becomes one line "name/typecode=bytes". For example, an attribute "X" of
        // type 5 holding "ab" gives "X/5=ab" plus a newline.
        described += attribute + "/" + std::to_string(type) + "=" +
                     std::string(data.begin(), data.end()) + "\n";
    }
    return described;
}

// The attributes of root and of every entry below it, by path relative to root.
std::map<std::string, std::string> AttributeTree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    // The root itself is keyed ".", which the test maps back to the placed path of the item.
    tree["."] = Attributes(root);
    // symlink_status keeps a link from counting as a folder, so the Shortcut link is described as
    // one entry and its target is never walked. The recursive iterator does not follow links
    // inside the tree either.
    if (fs::is_directory(fs::symlink_status(root))) {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            tree[entry.path().lexically_relative(root).string()] = Attributes(entry.path());
    }
    return tree;
}

// Removing both display variables keeps the program from opening a window. Output goes to .out and
// .err in work, and stdin is /dev/null so nothing waits for input.
int RunQuiet(const std::string& program, const std::string& arguments, const scratch::Dir& work)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + ShellQuoted(program) + " " +
                                arguments + " >" + ShellQuoted(work / ".out") + " 2>" +
                                ShellQuoted(work / ".err") + " </dev/null";
    const int raw = std::system(command.c_str());
    // The exit status is returned, or -1 when the shell did not exit normally.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(TaggedItems, EveryKindIsTaggedAsAWalkWouldAndRemovedByTheDeinstaller)
{
    scratch::Dir work("kinds");
    scratch::Dir destination("kinds-destination");
    // The item kinds: a folder tree (with a link and an empty folder), a program, a link,
    // a desktop entry.
    scratch::WriteFile(work / "items/Tree/sub/a.txt", "text\n");
    // Written with an explicit length of 8 so the embedded zero-free binary bytes are kept
    // exactly.
    scratch::WriteFile(work / "items/Tree/sub/deeper/pic.png", std::string("\x89PNG\r\n\x1a\n", 8));
    // An empty folder still gets its own entry in a walk, and it must be tagged and listed once
    // like any other.
    fs::create_directories(work / "items/Tree/empty");
    // A relative link inside the tree. copy_symlinks keeps it a link in the reference copy, so
    // both sides describe the link itself.
    fs::create_symlink("a.txt", work / "items/Tree/sub/to-a");
    scratch::WriteFile(work / "items/Tool", "#!/bin/sh\necho tool\n");
    // The execute bit is added so this item is placed as a program.
    fs::permissions(work / "items/Tool", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink("Tool", work / "items/Shortcut");
    scratch::WriteFile(work / "items/Kinds.desktop",
                       "[Desktop Entry]\nType=Application\nName=Kinds\nExec=Tool\n");
    const std::vector<std::string> kinds = {"Tree", "Tool", "Shortcut", "Kinds.desktop"};
    std::string items;
    // Builds the body of the install_file array. A comma is put only before every entry after the
    // first.
    for (const std::string& kind : kinds)
        items += std::string(items.empty() ? "" : ",") + R"({"source": "items/)" + kind +
                 R"(", "destination": "User Selected", "deinstallable": true})";
    scratch::WriteFile(work / "m.json",
                       R"({"app_name": "Kinds", "version": "2.0", "release_date": "03/04/2025",
        "company": "Kinds Co", "support_email": "help@kinds.example",
        "install_folder_name": "Kinds", "opt_created_folder": "Kinds", "opt_log": true,
        "install_file": [)" +
                           items + "]}");
    auto built = RunBuilder({"--stub", VELQUOR_STUB, "--deinstaller", VELQUOR_DEINSTALLER,
                             work / "m.json", work / "Installer"},
                            work);
    ASSERT_EQ(built.status, 0) << built.err;
    // The installer runs unattended into the scratch destination. On failure, its stderr is shown.
    ASSERT_EQ(RunQuiet(work / "Installer",
                       "--unattended --destination " + ShellQuoted(destination.Path()), work),
              0)
        << scratch::ReadFile(work / ".err");

    // The items land in the "Kinds" folder below the chosen destination, which is where the test
    // reads them back.
    const std::string folder = destination / "Kinds";
    std::string id;
    // The installation id is per run, so it is read off a placed item and given to the reference
    // copies.
    ASSERT_EQ(TreeOps::ReadString(folder + "/Tool", InstallJournal::kInstallationAttribute, &id),
              B_OK);
    EXPECT_FALSE(id.empty());
    std::string deinstaller;
    // The deinstaller is found by content, not by name. It is the regular file whose configuration
    // loads and holds installed records.
    for (const auto& entry : fs::directory_iterator(folder)) {
        BMessage probe;
        if (entry.is_regular_file() && LoadConfiguration(&probe, entry.path().c_str()) == B_OK &&
            probe.HasString(config::kRecordInstalled))
            deinstaller = entry.path();
    }
    ASSERT_FALSE(deinstaller.empty());
    BMessage records;
    ASSERT_EQ(LoadConfiguration(&records, deinstaller.c_str()), B_OK);
    // Counts how often each recorded path occurs, so a duplicate shows as a count above 1.
    std::map<std::string, int> listed;
    const char* record = nullptr;
    // FindString with a rising index returns each value stored under the name, in order, until the
    // index passes the last one.
    for (int32 i = 0; records.FindString(config::kRecordInstalled, i, &record) == B_OK; i++)
        listed[record]++;

    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        // What the walk after placing gave: every entry tagged, then the tree typed.
        const std::string reference = work / ("reference/" + kind);
        fs::create_directories(work / "reference");
        fs::copy(work / ("items/" + kind), reference,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        ASSERT_EQ(TypeIdentifier::SetTypes(reference.c_str(), true), B_OK);
        // No callback is passed because the listed paths come from the deinstaller's records
        // instead.
        ASSERT_EQ(TreeOps::Tag(reference,
                               {{config::kDeinstallAttribute, kTag},
                                {InstallJournal::kInstallationAttribute, id}},
                               nullptr),
                  B_OK);
        const std::string placed = folder + "/" + kind;
        const auto expected = AttributeTree(reference);
        EXPECT_EQ(AttributeTree(placed), expected);
        // Every reference entry must be listed exactly once under its placed path. Erasing it
        // leaves in listed only paths that are not part of any item.
        for (const auto& [relative, attributes] : expected) {
            // "." stands for the item itself, so it maps to the placed path with nothing appended.
            const std::string path = relative == "." ? placed : placed + "/" + relative;
            EXPECT_EQ(listed[path], 1) << path;
            listed.erase(path);
        }
    }
    // Nothing else is listed but what the installation placed besides its items.
    for (const auto& [path, count] : listed)
        EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;

    ASSERT_EQ(RunQuiet(deinstaller, "--unattended", work), 0) << scratch::ReadFile(work / ".err");
    // After removal the destination holds only itself. If it does not, the message shows whether
    // the installation folder survived.
    EXPECT_TRUE(builder_fixtures::Tree(destination.Path()) ==
                (std::map<std::string, std::string>{{".", "folder"}}))
        << fs::exists(folder);
}
