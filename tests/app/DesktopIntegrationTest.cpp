// The example package as a new user meets it on a fresh home: the menu entry with its
// icon, the environment a login shell sees, the boot script run at login, and nothing of
// it left once the deinstaller has run.

#include "InstallerFixture.h"
#include "LibDesktopEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace installers;

namespace
{

// Every entry below home, as "path" or "path/" for folders, leaving out the platform's
// own data folder.
std::set<std::string> Listing(const std::string& home)
{
    // A sorted set, so two listings can be compared with std::set_difference.
    std::set<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = fs::relative(it->path(), home).string();
        if (relative == ".local/share/velquor") {
            // Recursion into the platform's data folder is switched off before skipping it, so
            // neither the folder nor anything under it is listed.
            it.disable_recursion_pending();
            continue;
        }
        // A symlink to a folder is listed without a trailing "/". The iterator does not follow
        // symlinks, so nothing below one is listed.
        bool folder = it->is_directory() && !it->is_symlink();
        entries.insert(folder ? relative + "/" : relative);
    }
    return entries;
}

// The value of key in a desktop entry's text (the first line "key=...").
std::string Value(const std::string& text, const std::string& key)
{
    // The key is searched after a newline, so a key on the text's very first line is never found.
    // A desktop entry begins with its group header, so this causes no loss.
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return std::string();
    // This skips the newline, the key and the "=": for "Type" found at p, the value starts at p +
    // 6.
    at += key.size() + 2;
    // With no newline after the value, npos minus at makes substr take the rest of the text.
    return text.substr(at, text.find('\n', at) - at);
}

// A string value of a desktop entry file with its escapes undone.
std::string Unescaped(const std::string& value)
{
    std::string result;
    for (size_t index = 0; index < value.size(); index++) {
        // A backslash at the very end is kept as it is.
        if (value[index] != '\\' || index + 1 == value.size()) {
            result += value[index];
            continue;
        }
        char next = value[++index];
        // "\s", "\n", "\t" and "\r" become their characters, and any other escaped character
        // stands for itself, so "a\sb" gives "a b" and "\\" gives one backslash.
        result += next == 's'   ? ' '
                  : next == 'n' ? '\n'
                  : next == 't' ? '\t'
                  : next == 'r' ? '\r'
                                : next;
    }
    return result;
}

// An Exec value split into its arguments, quotes and backslash escapes undone.
std::vector<std::string> ExecArguments(const std::string& value)
{
    // The string-level escapes are undone first; only then are quotes and the backslashes inside
    // them read.
    std::string exec = Unescaped(value);
    std::vector<std::string> argv;
    std::string current;
    bool quoted = false, any = false;
    for (size_t index = 0; index < exec.size(); index++) {
        char c = exec[index];
        // Inside quotes a backslash takes the next character literally, so \" adds a quote without
        // closing.
        if (quoted && c == '\\' && index + 1 < exec.size()) {
            current += exec[++index];
        } else if (c == '"') {
            quoted = !quoted;
            // The flag "any" records that quotes were seen, so "" still yields an empty argument.
            any = true;
        } else if (c == ' ' && !quoted) {
            // Only spaces outside quotes split, and a run of spaces adds no empty arguments. For
            // example, "/a b/c" --go gives {"/a b/c", "--go"}.
            if (any || !current.empty())
                argv.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty())
        argv.push_back(current);
    return argv;
}

// desktop-file-validate's verdict: empty when the entry is valid.
std::string Validate(const std::string& path)
{
    Outcome outcome = RunProgram({"/usr/bin/desktop-file-validate", path});
    // An entry counts as valid only if the check exits 0 and prints nothing, so a warning on
    // stdout also fails it.
    if (outcome.status == 0 && outcome.out.empty())
        return std::string();
    // Status and both outputs go into the failure text, so a failed EXPECT shows why.
    return "status " + std::to_string(outcome.status) + ": " + outcome.out + outcome.err;
}

} // namespace

TEST(DesktopIntegration, ExamplePackageReachesTheDesktopAndLeavesNothingBehind)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    std::string example = scratch::BuildDir() + "/examples/ExampleInstaller";
    if (!fs::exists(example))
        GTEST_SKIP() << "the example installer is not built";
    // A missing validator fails the test rather than skipping it.
    ASSERT_TRUE(fs::exists("/usr/bin/desktop-file-validate"))
        << "desktop-file-utils is missing (scripts/install-deps installs it)";

    std::string home = scratch::Home();
    std::string config = std::string(getenv("XDG_CONFIG_HOME"));
    std::string data = std::string(getenv("XDG_DATA_HOME"));
    // Config and data must lie under the scratch home, so all that the install writes there is
    // seen by Listing.
    ASSERT_EQ(config, home + "/.config");
    ASSERT_EQ(data, home + "/.local/share");
    scratch::Dir work("desktop-work");
    scratch::Dir destination("desktop-destination");
    std::string installer = work / "ExampleInstaller";
    fs::copy_file(example, installer);

    // This snapshot of home is compared with the one taken after the deinstaller has run.
    std::set<std::string> before = Listing(home);
    Outcome install = RunProgram({installer, "--unattended", "--destination", destination.Path()});
    ASSERT_EQ(install.status, 0) << install.err;

    // The menu entry, valid, starting the placed program in a terminal, with its icon.
    std::string entryPath = data + "/applications/velquor-example-example.desktop";
    std::string entry = scratch::ReadFile(entryPath);
    ASSERT_FALSE(entry.empty()) << "no menu entry";
    EXPECT_EQ(Validate(entryPath), "");
    std::string program = destination / "Example/Example";
    EXPECT_EQ(Value(entry, "Type"), "Application");
    EXPECT_EQ(Value(entry, "Name"), "Example");
    // Exec must give exactly one argument, the placed program's full path.
    EXPECT_EQ(ExecArguments(Value(entry, "Exec")), std::vector<std::string>{program});
    EXPECT_EQ(Value(entry, "Terminal"), "true");
    EXPECT_EQ(Value(entry, "Categories"), "Utility;");
    std::string icon = Value(entry, "Icon");
    ASSERT_EQ(icon, "velquor-example-example");
    for (const char* size : {"48x48", "16x16"}) {
        std::string png = data + "/icons/hicolor/" + size + "/apps/" + icon + ".png";
        // Each icon size must start with the eight-byte PNG signature.
        EXPECT_EQ(scratch::ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n") << png;
    }

    // The log names the scripts that were really edited.
    std::string log = scratch::ReadFile(destination / "Example/Log");
    // Both edits must appear, boot script first, one right after the other.
    EXPECT_NE(log.find("\tAdded script tab EXAMPLE_SOFTWARE_EXAMPLE to " + config +
                       "/boot/UserBootscript\n\tAdded script tab EXAMPLE_SOFTWARE_EXAMPLE to " +
                       config + "/boot/UserSetupEnvironment\n"),
              std::string::npos)
        << log;

    // A login shell sees the environment section.
    Outcome shell = RunProgram({"/bin/bash", "-lc", "echo \"$EXAMPLE_GREETING\""});
    // The -l flag makes bash a login shell, which is where the environment section must show.
    EXPECT_EQ(shell.out, "Hello\n") << shell.err;

    // The autostart entry runs the boot script: a line of the user's shows it ran.
    std::string autostart = config + "/autostart/velquor-userbootscript.desktop";
    EXPECT_EQ(Validate(autostart), "");
    std::string bootScript = config + "/boot/UserBootscript";
    std::string script = scratch::ReadFile(bootScript);
    ASSERT_NE(script.find("#BEGIN_EXAMPLE_SOFTWARE_EXAMPLE\n"), std::string::npos) << script;
    std::string ran = work / "boot script ran";
    // A line that writes "yes" to a file in the work folder is appended to the boot script, so
    // running it leaves proof.
    ASSERT_TRUE(scratch::WriteFile(bootScript, script + "echo yes > '" + ran + "'\n"));
    std::vector<std::string> exec = ExecArguments(Value(scratch::ReadFile(autostart), "Exec"));
    // The autostart entry must run the boot script with /bin/sh and nothing else.
    ASSERT_EQ(exec, (std::vector<std::string>{"/bin/sh", bootScript}));
    Outcome boot = RunProgram(exec);
    EXPECT_EQ(boot.status, 0) << boot.err;
    EXPECT_EQ(scratch::ReadFile(ran), "yes\n");
    // The script is put back as installed before the deinstaller runs over it.
    ASSERT_TRUE(scratch::WriteFile(bootScript, script));

    Outcome removal = RunProgram({destination / "Example/Example 1.0 Deinstaller", "--unattended"});
    EXPECT_EQ(removal.status, 0) << removal.err;

    // Only the settings file the package marks as not removable stays, in its folder.
    std::set<std::string> after = Listing(home);
    std::set<std::string> left, lost;
    // The first difference holds what appeared in home, the second what vanished; std::set keeps
    // both inputs sorted, as set_difference needs.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(left, left.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::inserter(lost, lost.end()));
    EXPECT_EQ(left,
              (std::set<std::string>{".config/Example/", ".config/Example/Example.settings"}));
    EXPECT_TRUE(lost.empty());
    Outcome login = RunProgram({"/bin/bash", "-lc", "echo \"[$EXAMPLE_GREETING]\""});
    // Brackets make an empty value visible: after removal the variable must be unset or empty in a
    // login shell.
    EXPECT_EQ(login.out, "[]\n");
    // The kept settings folder is removed so home is clean again after the test.
    fs::remove_all(home + "/.config/Example");
}

TEST(DesktopIntegration, DocumentsGetLinkEntriesAndPackagedEntriesGetTheirFolder)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    std::string data = std::string(getenv("XDG_DATA_HOME"));
    std::string applications = data + "/applications";
    scratch::Dir sources("entry-sources");
    scratch::Dir work("entry-work");
    // The destination's name holds a space, "$HOME" and double quotes, all of which the written
    // entries must escape.
    scratch::Dir destination("desk $HOME \"q\"");
    ASSERT_TRUE(scratch::WriteFile(sources / "Read Me.txt", "Read me.\n"));
    ASSERT_TRUE(scratch::WriteFile(sources / "sample-tool.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Sample Tool\n"
                                   "Exec=\"@INSTALL_FOLDER@/bin/tool\" --go\n"));
    // An entry of the name the package's entry takes, which the user keeps.
    ASSERT_TRUE(scratch::WriteFile(applications + "/velquor-sample-notes-txt.desktop", "mine\n"));
    ASSERT_TRUE(scratch::WriteFile(sources / "Notes.txt", "Notes.\n"));

    Package package(work.Path());
    package.AddItem(sources / "Read Me.txt", Meta("False", "User Selected", "User Deskbar"));
    package.AddItem(sources / "sample-tool.desktop", Meta("False", "User Deskbar"));
    BMessage prompt = Meta("False", "User Selected", "User Deskbar");
    // With "Prompt" on an existing link and --replace no, the install declines to overwrite the
    // user's entry.
    prompt.ReplaceString(config::kLinkExists, "Prompt");
    package.AddItem(sources / "Notes.txt", prompt);
    std::string installer = package.Build();
    Outcome install = RunProgram(
        {installer, "--unattended", "--destination", destination.Path(), "--replace", "no"});
    ASSERT_EQ(install.status, 0) << install.err;
    std::string folder = destination / "Sample";

    // A document is linked by a Link entry pointing at it.
    std::string document = applications + "/velquor-sample-read-me-txt.desktop";
    std::string entry = scratch::ReadFile(document);
    EXPECT_EQ(Validate(document), "");
    EXPECT_EQ(Value(entry, "Type"), "Link");
    EXPECT_EQ(Value(entry, "Name"), "Read Me.txt");
    // The URL must match LibDesktopEntry::FileUri of the placed document.
    EXPECT_EQ(Value(entry, "URL"), LibDesktopEntry::FileUri(folder + "/Read Me.txt"));

    // The package's own entry is placed as it is, with the installation folder filled in.
    std::string packaged = applications + "/sample-tool.desktop";
    EXPECT_EQ(Validate(packaged), "");
    // @INSTALL_FOLDER@ is replaced, and the quoting keeps the odd folder path as one argument.
    EXPECT_EQ(ExecArguments(Value(scratch::ReadFile(packaged), "Exec")),
              (std::vector<std::string>{folder + "/bin/tool", "--go"}));

    // Declined: the user's entry stays, and the log says so.
    EXPECT_EQ(scratch::ReadFile(applications + "/velquor-sample-notes-txt.desktop"), "mine\n");
    EXPECT_NE(scratch::ReadFile(folder + "/Log")
                  .find("\t\tInstalling : Notes.txt\n\t\t\tUser desired not to place a link in " +
                        applications + "\n"),
              std::string::npos)
        << scratch::ReadFile(folder + "/Log");
    // The applications folder, the user's entry included, is removed after the test.
    fs::remove_all(applications);
}

TEST(DesktopIntegration, ProgramsOwnIconsGoIntoTheTheme)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    std::string data = std::string(getenv("XDG_DATA_HOME"));
    scratch::Dir sources("icon-sources");
    scratch::Dir work("icon-work");
    scratch::Dir destination("icon-destination");
    // A program carrying its standard icons as resources, as applications do.
    std::string program = sources / "Tool";
    // A copy of /bin/true is a real executable that can carry resources.
    fs::copy_file("/bin/true", program);
    {
        LibAppResource resources(program.c_str(), B_READ_WRITE);
        // The icon data is 32×32 and 16×16 bytes, one per pixel, filled with 42 and 7.
        std::vector<uint8> large(32 * 32, 42), mini(16 * 16, 7);
        ASSERT_EQ(resources.AddResource(B_LARGE_ICON_TYPE, 101, large.data(), large.size(),
                                        "BEOS:L:STD_ICON"),
                  B_OK);
        ASSERT_EQ(resources.AddResource(B_MINI_ICON_TYPE, 101, mini.data(), mini.size(),
                                        "BEOS:M:STD_ICON"),
                  B_OK);
        ASSERT_EQ(resources.Sync(), B_OK);
    }
    Package package(work.Path());
    package.AddItem(program, Meta("False", "User Selected", "User Deskbar"));
    Outcome install =
        RunProgram({package.Build(), "--unattended", "--destination", destination.Path()});
    ASSERT_EQ(install.status, 0) << install.err;

    std::string entryPath = data + "/applications/velquor-sample-tool.desktop";
    std::string entry = scratch::ReadFile(entryPath);
    EXPECT_EQ(Validate(entryPath), "");
    EXPECT_EQ(Value(entry, "Type"), "Application");
    EXPECT_EQ(Value(entry, "Comment"), "Sample");
    ASSERT_EQ(Value(entry, "Icon"), "velquor-sample-tool");
    for (int size : {32, 16}) {
        std::string side = std::to_string(size);
        std::string png = scratch::ReadFile(data + "/icons/hicolor/" + side + "x" + side +
                                            "/apps/velquor-sample-tool.png");
        // The first 24 bytes hold the signature and the width field.
        ASSERT_GE(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // The PNG width is a big-endian four-byte field at bytes 16 to 19, so byte 19 holds its
        // low byte: 32 or 16.
        EXPECT_EQ(uint8(png[19]), size); // the width, low byte
    }
    fs::remove_all(data + "/applications");
    fs::remove_all(data + "/icons");
}

TEST(DesktopIntegration, ProgramWhosePathHoldsPercentStartsFromItsEntryWithAScalableIcon)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    const std::string home = scratch::Home();
    const std::string data = std::string(getenv("XDG_DATA_HOME"));
    scratch::Dir sources("percent-sources");
    scratch::Dir work("percent-work");
    // The destination's name holds "%" and a space.
    scratch::Dir destination("percent 100%");
    const std::string marker = home + "/started-50";
    ASSERT_TRUE(
        scratch::WriteFile(sources / "50%off", "#!/bin/sh\necho \"$0\" > \"" + marker + "\"\n"));
    // The script gets the owner's read, write and execute bits, so it can be run.
    fs::permissions(sources / "50%off", fs::perms::owner_all);
    Package package(work.Path());
    package.AddItem(sources / "50%off", Meta("False", "User Selected", "User Deskbar"));
    package.LastItem().AddString(config::kMenuIconSvg,
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    Outcome install =
        RunProgram({package.Build(), "--unattended", "--destination", destination.Path()});
    ASSERT_EQ(install.status, 0) << install.err;

    const std::string program = destination / "Sample/50%off";
    const std::string entryPath = data + "/applications/velquor-sample-50-off.desktop";
    const std::string entry = scratch::ReadFile(entryPath);
    EXPECT_EQ(Validate(entryPath), "");
    // Every "%" written "%%", the program the shell's first argument.
    std::string written = program;
    // After each insert the doubled pair sits at at and at + 1, so the search resumes at at + 2.
    // "percent 100%/Sample/50%off" becomes "percent 100%%/Sample/50%%off".
    for (size_t at = written.find('%'); at != std::string::npos; at = written.find('%', at + 2))
        written.insert(at, "%");
    // The program is passed as $0 to sh -c, which execs it with any further arguments.
    EXPECT_EQ(ExecArguments(Value(entry, "Exec")),
              (std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$@\"", written}));
    EXPECT_EQ(Value(entry, "Icon"), "velquor-sample-50-off");
    EXPECT_EQ(scratch::ReadFile(data + "/icons/hicolor/scalable/apps/velquor-sample-50-off.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // GLib loads the entry and starts the program by its true path.
    if (fs::exists("/usr/bin/gio")) {
        Outcome launch = RunProgram({"/usr/bin/gio", "launch", entryPath});
        EXPECT_EQ(launch.status, 0) << launch.err;
        // gio may return before the program runs, so the test waits up to 100 × 50 ms, which is 5
        // s, for the marker.
        for (int wait = 0; wait < 100 && !fs::exists(marker); wait++)
            usleep(50000);
        // The marker must hold the program's true path, its "%" signs single.
        EXPECT_EQ(scratch::ReadFile(marker), program + "\n");
    }
}
