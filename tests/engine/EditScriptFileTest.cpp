/*
 * Tests how EditScriptFile edits boot scripts, how BuildStartupString builds its start-up section,
 * and which installations edit the system's scripts. The EditScriptFile cases run in the user's
 * boot folder. Their fixture removes the two scripts and their .sample, .orig and .tmp companions
 * before and after each test, and each check reads the files back. A section is expected as a line
 * "#BEGIN_<tag>", the contents and a line "#END_<tag>", each ended by a newline; an edit removes
 * every complete section with that tag and appends the new one at the end, or appends nothing when
 * the contents are null. The BuildStartupString cases compare the text and also run parts of it
 * under /bin/sh, and the last test switches a global choice of boot folder with
 * UseSystemBootScripts.
 */
#include "InstallConfig.h"

#include "BootScript.h"
#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The user's boot folder, emptied of the scripts these tests edit before and after each.
class EditScriptFileTest : public ::testing::Test
{
protected:
    // The third argument of find_directory asks for the boot folder to be created, so the tests
    // also run where it does not exist yet; a failed ASSERT_EQ here stops the test before any
    // edit.
    void SetUp() override
    {
        BPath folder;
        ASSERT_EQ(find_directory(B_USER_BOOT_DIRECTORY, &folder, true), B_OK);
        fFolder = folder.Path();
        // Clean runs before the test as well as after it, so files left by an aborted earlier run
        // cannot change the results, for example a leftover .sample that would be copied into a
        // new script.
        Clean();
    }
    void TearDown() override { Clean(); }

    void Clean()
    {
        // Removes every pairing of the two script names with the four suffixes, eight paths in
        // all; std::remove simply fails on a path that does not exist, which is the usual case
        // here.
        for (const char* name : {"UserBootscript", "UserSetupEnvironment"}) {
            for (const char* suffix : {"", ".sample", ".orig", ".tmp"})
                std::remove(Path(std::string(name) + suffix).c_str());
        }
    }
    std::string Path(const std::string& leaf) const { return fFolder + "/" + leaf; }
    std::string Read(const std::string& leaf) const { return scratch::ReadFile(Path(leaf)); }
    void Write(const std::string& leaf, const std::string& text) const
    {
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // and a failed write also shows up as later read mismatches.
        ASSERT_TRUE(scratch::WriteFile(Path(leaf), text));
    }

    // Absolute path of the user's boot folder, set in SetUp and used for every file these tests
    // touch.
    std::string fFolder;
};

// Reads the file's MIME type, or its preferred application when preferredApp is true, through
// BNodeInfo; any failure gives an empty string, which never equals an expected type.
std::string MimeAttribute(const std::string& path, bool preferredApp)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    // Zero-filled so the buffer is a terminated string even if the call writes nothing into it.
    char value[B_MIME_TYPE_LENGTH] = {};
    status_t status = preferredApp ? info.GetPreferredApp(value) : info.GetType(value);
    return status == B_OK ? value : "";
}

} // namespace

// The new script is expected to be exactly one section: the begin marker, the contents with a
// newline added, and the end marker.
TEST_F(EditScriptFileTest, NewScriptHoldsOnlyTheSectionAndIsTypedAsText)
{
    EditScriptFile("UserBootscript", "ACME_TOOL", "# ACME Tool\nexport ACME=1");

    EXPECT_EQ(Read("UserBootscript"),
              "#BEGIN_ACME_TOOL\n# ACME Tool\nexport ACME=1\n#END_ACME_TOOL\n");
    // There was no script, so there is nothing to back up.
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript.orig")));
    // No temporary file may remain after the edit has finished.
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript.tmp")));
    // Both the type and the preferred application are checked, so the new script is marked as text
    // with an application to open it.
    EXPECT_EQ(MimeAttribute(Path("UserBootscript"), false), "text/plain");
    EXPECT_EQ(MimeAttribute(Path("UserBootscript"), true), "application/x-vnd.Be-STEE");
}

TEST_F(EditScriptFileTest, NullContentsWithoutScriptMakesNothing)
{
    // Null contents means remove the section; with no script there is nothing to remove, so
    // neither a script nor a backup may be created.
    EditScriptFile("UserSetupEnvironment", "T", nullptr);

    EXPECT_FALSE(scratch::Exists(Path("UserSetupEnvironment")));
    EXPECT_FALSE(scratch::Exists(Path("UserSetupEnvironment.orig")));
}

TEST_F(EditScriptFileTest, SampleIsCopiedBeforeTheSectionIsAdded)
{
    Write("UserBootscript.sample", "# sample\necho sample\n");

    // With no script but a .sample beside it, the sample's text becomes the start of the script
    // and also the backup, and the sample itself stays unchanged.
    EditScriptFile("UserBootscript", "T", "body");

    EXPECT_EQ(Read("UserBootscript"), "# sample\necho sample\n#BEGIN_T\nbody\n#END_T\n");
    EXPECT_EQ(Read("UserBootscript.orig"), "# sample\necho sample\n");
    EXPECT_EQ(Read("UserBootscript.sample"), "# sample\necho sample\n");
}

TEST_F(EditScriptFileTest, BackupHoldsTheStateBeforeTheLatestEdit)
{
    Write("UserBootscript", "first\n");
    EditScriptFile("UserBootscript", "StartUpFolder", "startup");
    // After two edits in a row the .orig holds the script as the first edit left it, so each edit
    // overwrites the backup rather than keeping the oldest state.
    EditScriptFile("UserBootscript", "PKG", "package");

    EXPECT_EQ(Read("UserBootscript.orig"),
              "first\n#BEGIN_StartUpFolder\nstartup\n#END_StartUpFolder\n");
    EXPECT_EQ(Read("UserBootscript"), "first\n#BEGIN_StartUpFolder\nstartup\n#END_StartUpFolder\n"
                                      "#BEGIN_PKG\npackage\n#END_PKG\n");
}

TEST_F(EditScriptFileTest, OldSectionIsRemovedAndTheNewOneAppendedAtTheEnd)
{
    Write("UserBootscript", "before\n#BEGIN_T\nold 1\nold 2\n#END_T\nafter\n");

    // The lines from begin to end marker go, the lines around them join up as "before\nafter\n",
    // and the new section goes to the end rather than to the old place.
    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "before\nafter\n#BEGIN_T\nnew\n#END_T\n");
    EXPECT_EQ(Read("UserBootscript.orig"), "before\n#BEGIN_T\nold 1\nold 2\n#END_T\nafter\n");

    // The same edit again still leaves one section, at the end.
    EditScriptFile("UserBootscript", "T", "newer");
    // Editing again must find the appended section and replace it instead of adding a second one.
    EXPECT_EQ(Read("UserBootscript"), "before\nafter\n#BEGIN_T\nnewer\n#END_T\n");
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript.tmp")));
}

TEST_F(EditScriptFileTest, DuplicateSectionsBecomeOneAtTheEnd)
{
    Write("UserBootscript", "#BEGIN_T\na\n#END_T\nkeep\n#BEGIN_T\nb\n#END_T\n");

    // Both sections with the tag go, including the one on the very first line, and "keep" between
    // them stays.
    EditScriptFile("UserBootscript", "T", "c");
    EXPECT_EQ(Read("UserBootscript"), "keep\n#BEGIN_T\nc\n#END_T\n");
}

TEST_F(EditScriptFileTest, NullContentsRemovesTheSectionAndItsMarkers)
{
    Write("UserSetupEnvironment", "export A=1\n#BEGIN_T\nexport B=2\n#END_T\nexport C=3\n");

    // Removal takes both marker lines along with the body and leaves the lines around them in
    // their order.
    EditScriptFile("UserSetupEnvironment", "T", nullptr);
    EXPECT_EQ(Read("UserSetupEnvironment"), "export A=1\nexport C=3\n");

    // Nothing left to remove: the script stays as it is.
    EditScriptFile("UserSetupEnvironment", "T", nullptr);
    // A second removal with no section left keeps the text byte for byte.
    EXPECT_EQ(Read("UserSetupEnvironment"), "export A=1\nexport C=3\n");
}

TEST_F(EditScriptFileTest, TagThatBeginsAnotherTagLeavesThatSectionAlone)
{
    Write("UserBootscript", "#BEGIN_AB\nab\n#END_AB\n");

    // Markers are compared as whole lines, so tag "A" does not match "#BEGIN_AB"; the AB section
    // stays and the A section is appended after it.
    EditScriptFile("UserBootscript", "A", "a");
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_AB\nab\n#END_AB\n#BEGIN_A\na\n#END_A\n");

    EditScriptFile("UserBootscript", "A", nullptr);
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_AB\nab\n#END_AB\n");
}

TEST_F(EditScriptFileTest, TagsWithPatternCharactersMatchLiterally)
{
    // The tag holds characters that are special in regular expressions; read as a pattern, "v1.*"
    // would match "v1.0", so the first section shows that the tag is compared as plain text.
    const char* tag = "C++ (v1.*)[x]$^|?\\";
    std::string begin = std::string("#BEGIN_") + tag + "\n";
    std::string end = std::string("#END_") + tag + "\n";
    Write("UserBootscript",
          "#BEGIN_C++ (v1.0)[x]\nother\n#END_C++ (v1.0)[x]\n" + begin + "old\n" + end + "tail\n");

    EditScriptFile("UserBootscript", tag, "new");
    // Only the section with the exact tag is removed, so "tail" now comes before the appended
    // section.
    EXPECT_EQ(Read("UserBootscript"),
              "#BEGIN_C++ (v1.0)[x]\nother\n#END_C++ (v1.0)[x]\ntail\n" + begin + "new\n" + end);
}

TEST_F(EditScriptFileTest, MarkerLinesMustBeExactlyTheMarker)
{
    // Carriage-return line ends count as line ends; trailing blanks make another tag.
    Write("UserBootscript", "#BEGIN_T \nold\n#END_T \n#BEGIN_U\r\nold\n#END_U\r\n"
                            "  #BEGIN_V\nkept\n#END_V\n");

    // Tag "T " has a trailing blank and so matches the markers "#BEGIN_T " and "#END_T " exactly.
    EditScriptFile("UserBootscript", "T ", "t");
    // "#BEGIN_U\r\n" counts as the U marker; the rewritten section uses plain "\n" line ends.
    EditScriptFile("UserBootscript", "U", "u");
    // The V markers have leading blanks, so they are ordinary lines and removing V changes
    // nothing.
    EditScriptFile("UserBootscript", "V", nullptr);
    // V's lines come first because the T and U sections were taken out and appended in the order
    // of the edits.
    EXPECT_EQ(Read("UserBootscript"), "  #BEGIN_V\nkept\n#END_V\n#BEGIN_T \nt\n#END_T \n"
                                      "#BEGIN_U\nu\n#END_U\n");

    // "T" is not "T ": its edit leaves that section alone.
    EditScriptFile("UserBootscript", "T", nullptr);
    // The "T " section must still be there after removing tag "T".
    EXPECT_NE(Read("UserBootscript").find("#BEGIN_T \nt\n"), std::string::npos);
}

TEST_F(EditScriptFileTest, LastLineWithoutNewlineKeepsItsOwnLine)
{
    Write("UserBootscript", "export PATH=$PATH:/opt/bin");

    // A last line with no newline gets one before the section is appended, so the begin marker
    // starts a line of its own.
    EditScriptFile("UserBootscript", "T", "one");
    EXPECT_EQ(Read("UserBootscript"), "export PATH=$PATH:/opt/bin\n#BEGIN_T\none\n#END_T\n");
}

TEST_F(EditScriptFileTest, MarkerInsideACommandIsNoMarker)
{
    // "#BEGIN_T" in the middle of an echo line is no marker, so the lone "#END_T" below it has no
    // begin, and both stay as ordinary lines.
    Write("UserBootscript", "echo hi #BEGIN_T\nold\n#END_T\n");

    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "echo hi #BEGIN_T\nold\n#END_T\n#BEGIN_T\nnew\n#END_T\n");

    // Only the real section goes on the next edit.
    EditScriptFile("UserBootscript", "T", nullptr);
    // Removal takes only the appended section and leaves the three older lines.
    EXPECT_EQ(Read("UserBootscript"), "echo hi #BEGIN_T\nold\n#END_T\n");
}

TEST_F(EditScriptFileTest, UnfinishedSectionIsKeptAndTheNewOneAppended)
{
    Write("UserBootscript", "x\n#BEGIN_T\ny\n");

    // A begin marker with no end before the next begin is kept as ordinary text together with the
    // lines after it; only the complete section that follows is edited.
    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "x\n#BEGIN_T\ny\n#BEGIN_T\nnew\n#END_T\n");

    // The next edit replaces the finished section only; "y" survives.
    EditScriptFile("UserBootscript", "T", "newer");
    EXPECT_EQ(Read("UserBootscript"), "x\n#BEGIN_T\ny\n#BEGIN_T\nnewer\n#END_T\n");
}

TEST_F(EditScriptFileTest, EndLineBeforeTheFirstBeginLineIsKept)
{
    Write("UserBootscript", "#END_T\nq\n#BEGIN_T\nold\n#END_T\nz\n");

    // An end marker before any begin is plain text; the first begin pairs with the next end, so
    // only "#BEGIN_T\nold\n#END_T\n" goes.
    EditScriptFile("UserBootscript", "T", nullptr);
    EXPECT_EQ(Read("UserBootscript"), "#END_T\nq\nz\n");
}

TEST_F(EditScriptFileTest, ScriptKeepsItsMode)
{
    Write("UserBootscript", "#BEGIN_T\nold\n#END_T\n");
    // 0750 is set so the test can see that the rewritten script keeps the mode the old one had.
    ASSERT_EQ(chmod(Path("UserBootscript").c_str(), 0750), 0);

    EditScriptFile("UserBootscript", "T", "new");
    struct stat st {
    };
    ASSERT_EQ(stat(Path("UserBootscript").c_str(), &st), 0);
    // Only the permission bits are compared; masking with 0777 drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_T\nnew\n#END_T\n");
}

TEST_F(EditScriptFileTest, NamesOutsideTheBootFolderAndMultiLineTagsAreRefused)
{
    scratch::Dir outside("outside");
    // A name that climbs out of the boot folder through "..", built from the last part of the
    // scratch folder's path.
    std::string escape = "../" + std::string(BPath(outside.Path().c_str()).Leaf()) + "/x";
    EditScriptFile(escape.c_str(), "T", "body");
    // A tag with a newline would put an extra line into the script next to the marker, so the edit
    // is expected to be refused.
    EditScriptFile("UserBootscript", "T\nrm -rf /", "body");
    // A null name, like the null tag below, must be refused without a crash.
    EditScriptFile(nullptr, "T", "body");
    EditScriptFile("UserBootscript", nullptr, "body");

    // None of the four calls may create a file, either outside or in the boot folder.
    EXPECT_FALSE(scratch::Exists(outside / "x"));
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript")));
}

TEST(BuildStartupString, PlainPathGivesTheFixedText)
{
    InstallConfig config;
    // Tabs are written as \t; everything else is the section's text as it stands.
    const std::string expected = std::string(R"(#
# This section was placed by Velquor.
# If you are having trouble with these commands,
# please contact support@velquor.org.
#
# These commands gathers items in the start-up file at boot time
# Applications that have an attribute of 'run_priority' get placed
# in the first file, and all others are placed in the second file.
# Those with a run_priority are sorted so those with the lowest priority
# are run first.
#
# Special thanks to Quenby ( Be ) for taking the simple
# idea of the start-up folder to the next step.
#
# Any alterations done in this section may be lost
# during the next installation of this product.
#
startup_folder=/home/user/.config/StartUp
)") + std::string(R"VQ(if [ -d "$startup_folder" ] &&
	startup_tmp=$(mktemp -d "${TMPDIR:-/tmp}/startup.XXXXXXXXXX")
then
	#
	# Add items with attributes to file
	#
	run_priority()
	{
		set -- $(getfattr --only-values -n user.haiku.run_priority -- "$1" 2>/dev/null |
			od -An -tu1 -N8)
		[ $# -eq 8 ] && [ "$1 $2 $3 $4" = "71 78 79 76" ] || return 1
		echo $(( ($5 + $6 * 256 + $7 * 65536 + $8 * 16777216 + 2147483648) % 4294967296 - 2147483648 ))
	}
	quoted()
	{
		printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
	}
	echo "#!/bin/sh" > "$startup_tmp/startup_pri"
	for item in "$startup_folder"/*
	do
		[ -e "$item" ] || [ -L "$item" ] || continue
		if priority=$(run_priority "$item")
		then
			printf '%s~%s &\n' "$priority" "$(quoted "$item")"
		else
			printf '%s &\n' "$(quoted "$item")" >&2
		fi
	done 2>| "$startup_tmp/errs" |
	sort -n |
	sed 's/^[^~]*~//' >> "$startup_tmp/startup_pri"
	#
	# get items that dont have the proper attributes
	#
	echo "#!/bin/sh" > "$startup_tmp/startup_no_pri"
	cat "$startup_tmp/errs" >> "$startup_tmp/startup_no_pri"
	#
	# Change permission
	#
	chmod 700 "$startup_tmp/startup_pri"
	chmod 700 "$startup_tmp/startup_no_pri"
	#
	# Execute files in background
	#
	/bin/sh "$startup_tmp/startup_pri"
	sleep 1
	/bin/sh "$startup_tmp/startup_no_pri"
	#
	# Clean up files
	#
	rm -f "$startup_tmp/startup_pri"
	rm -f "$startup_tmp/startup_no_pri"
	rm -f "$startup_tmp/errs"
	rmdir "$startup_tmp"
fi
#)VQ");
    // Each newline followed by a backslash and "t" becomes a newline and a tab; i += 2 plus the
    // loop's i++ steps past the three consumed characters. For example "\n\\tfi" becomes "\n"
    // followed by a tab and "fi"; a backslash-t anywhere else is copied unchanged.
    std::string withTabs;
    for (size_t i = 0; i < expected.size(); i++) {
        if (expected.compare(i, 3, "\n\\t") == 0) {
            withTabs += "\n\t";
            i += 2;
        } else {
            withTabs += expected[i];
        }
    }
    // The folder passed here is the one in the expected startup_folder line; it holds nothing that
    // needs quoting, so it appears unquoted.
    EXPECT_EQ(config.BuildStartupString("/home/user/.config/StartUp"), withTabs);
}

TEST(BuildStartupString, PathThatTheShellWouldSplitIsQuoted)
{
    InstallConfig config;
    // The path has a blank, a single quote and a command substitution, each of which the shell
    // would otherwise split or run.
    std::string text = config.BuildStartupString("/home/a b/it's $(here)/StartUp");
    // The whole path is expected in single quotes, with each embedded quote written as '\''
    // (close, escaped quote, reopen), so "it's" becomes 'it'\''s' and $(here) stays literal.
    EXPECT_NE(text.find("\nstartup_folder='/home/a b/it'\\''s $(here)/StartUp'\n"
                        "if [ -d \"$startup_folder\" ] &&\n"),
              std::string::npos)
        << text;
    // The section ends with a lone '#' and no newline after it, so anyone appending to it must add
    // their own line end.
    EXPECT_EQ(text.back(), '#');
}

TEST(BuildStartupString, SectionRunsWithoutRunningThePathAsCommands)
{
    scratch::Dir folder("startup dir");
    std::string marker = folder / "injected";
    // A folder name that would run touch if the shell ever evaluated it; the marker file shows
    // whether it ran.
    std::string path = folder.Path() + "/$(touch '" + marker + "')";
    InstallConfig config;
    std::string script = folder / "section.sh";
    // Only the assignment and the folder test: the rest needs the original tools.
    std::string text = config.BuildStartupString(path.c_str());
    // Keeps the text up to the first "then\n": the startup_folder assignment and the if condition
    // with its -d test and mktemp call.
    std::string head = text.substr(0, text.find("then\n"));
    // Gives the kept condition a short body that only reports which branch ran.
    ASSERT_TRUE(scratch::WriteFile(script, head + "then echo yes; else echo no; fi\n"));
    std::string command = "/bin/sh '" + script + "' > '" + (folder / "out") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // "no" because no folder with the literal $(...) name exists, so -d fails and the && keeps
    // mktemp from running.
    EXPECT_EQ(scratch::ReadFile(folder / "out"), "no\n");
    // No marker file proves that the command substitution inside the path was never run.
    EXPECT_FALSE(scratch::Exists(marker));
}

TEST(BuildStartupString, ItemsStartInPriorityOrderFromAPrivateTemporaryFolder)
{
    scratch::Dir dir("startup run");
    std::string folder = dir / "Start Up";
    std::string temp = dir / "tmp";
    // TMPDIR points mktemp at this folder, so the private folder it makes can be found and
    // inspected afterwards.
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    // Stand-ins that keep the temporary scripts for inspection and do not wait.
    for (const char* tool : {"rm", "rmdir", "sleep"}) {
        // Scripts named rm, rmdir and sleep that exit at once are put first on PATH below, so the
        // section's cleanup leaves its scripts in place and its one-second pause is skipped.
        ASSERT_TRUE(scratch::WriteFile(dir / (std::string("bin/") + tool), "#!/bin/sh\nexit 0\n"));
        chmod((dir / (std::string("bin/") + tool)).c_str(), 0755);
    }
    struct Item {
        const char* name;
        int32 priority; // 0: none
    };
    // The priorities are out of order: sorted ascending they run low's (-5), mid (7), high (30).
    // plain has no attribute and must land in the second script, and "low's" also tests the
    // quoting of a single quote.
    const Item items[] = {{"high", 30}, {"low's", -5}, {"plain", 0}, {"mid", 7}};
    for (const Item& item : items) {
        std::string path = folder + "/" + item.name;
        // Each item appends to a file named after itself plus ".ran", so the test can tell later
        // that it ran.
        ASSERT_TRUE(scratch::WriteFile(path, "#!/bin/sh\necho ran >> \"$0.ran\"\n"));
        chmod(path.c_str(), 0755);
        if (item.priority != 0) {
            BNode node(path.c_str());
            // The int32 priority is written as attribute run_priority, and the call must report
            // all of its bytes written.
            ASSERT_EQ(node.WriteAttr("run_priority", B_INT32_TYPE, 0, &item.priority,
                                     sizeof(item.priority)),
                      ssize_t(sizeof(item.priority)));
        }
    }

    InstallConfig config;
    std::string script = dir / "section.sh";
    // A newline is appended because the section ends with '#' and no line end.
    ASSERT_TRUE(scratch::WriteFile(script, config.BuildStartupString(folder.c_str()) + "\n"));
    // TMPDIR and the extended PATH apply to this one shell command only.
    std::string command =
        "TMPDIR='" + temp + "' PATH='" + (dir / "bin") + "':\"$PATH\" /bin/sh '" + script + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string made;
    BDirectory tempFolder(temp.c_str());
    BEntry entry;
    // The last entry read is kept; the temp folder was just made empty, so the one folder mktemp
    // made is the one found.
    while (tempFolder.GetNextEntry(&entry) == B_OK)
        made = entry.PathText();
    ASSERT_FALSE(made.empty()) << "no private folder made by mktemp";
    struct stat st {
    };
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // mktemp -d makes its folder open to the owner only, 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Priority order low's, mid, high, each quoted and ended by " &", with the sort prefix
    // stripped by sed.
    EXPECT_EQ(scratch::ReadFile(made + "/startup_pri"), "#!/bin/sh\n'" + folder +
                                                            "/low'\\''s' &\n'" + folder +
                                                            "/mid' &\n'" + folder + "/high' &\n");
    // Items without the attribute reach the second script through the loop's standard error, which
    // is collected in errs.
    EXPECT_EQ(scratch::ReadFile(made + "/startup_no_pri"), "#!/bin/sh\n'" + folder + "/plain' &\n");
    for (const Item& item : items) {
        std::string ran = folder + "/" + item.name + ".ran";
        // Items start in the background, so the test waits up to 500 times 10 ms, five seconds in
        // all, for each .ran file.
        for (int i = 0; i < 500 && !scratch::Exists(ran); i++)
            usleep(10000);
        EXPECT_TRUE(scratch::Exists(ran)) << item.name;
    }
}

TEST(BootScriptFolder, OnlyTheSuperusersInstallationIntoSystemSoftwareFoldersEditsTheSystemsScripts)
{
    // IsSystemInstallation and the system boot folder apply only to the superuser's installations,
    // so other users skip the whole test.
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser's installations edit the system's scripts";
    const std::string root = scratch::SystemRoot();
    const std::string home = scratch::Home();
    struct Case {
        std::string folder;
        bool system;
    };
    // Only folders below /opt or /usr/local under the system root count. /usr itself does not, and
    // /optional shows the match is by whole folder name, not string prefix. A home folder or a
    // path outside the root does not count either.
    const Case cases[] = {
        {root + "/opt/Product", true},
        {root + "/usr/local/Product", true},
        {root + "/usr", false},
        {root + "/optional/Product", false},
        {home + "/Applications/Product", false},
        {"/elsewhere/Product", false},
    };
    for (const Case& one : cases)
        EXPECT_EQ(IsSystemInstallation(one.folder), one.system) << one.folder;

    BPath user, system;
    ASSERT_EQ(find_directory(B_USER_BOOT_DIRECTORY, &user), B_OK);
    ASSERT_EQ(find_directory(B_BEOS_BOOT_DIRECTORY, &system), B_OK);
    // UseSystemBootScripts sets a state that BootScriptPath reads; switching it back to false last
    // leaves the user's folder in use for other tests.
    UseSystemBootScripts(true);
    EXPECT_EQ(BootScriptPath("UserBootscript"), std::string(system.Path()) + "/UserBootscript");
    UseSystemBootScripts(false);
    EXPECT_EQ(BootScriptPath("UserBootscript"), std::string(user.Path()) + "/UserBootscript");
}
