#include "InstallConfig.h"

#include "FindDirectory.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{

// The user's boot folder, emptied of the scripts these tests edit before and after each.
class EditScriptFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BPath folder;
        ASSERT_EQ(find_directory(B_USER_BOOT_DIRECTORY, &folder, true), B_OK);
        fFolder = folder.Path();
        Clean();
    }
    void TearDown() override { Clean(); }

    void Clean()
    {
        for (const char* name : {"UserBootscript", "UserSetupEnvironment"}) {
            for (const char* suffix : {"", ".sample", ".orig", ".tmp"})
                std::remove(Path(std::string(name) + suffix).c_str());
        }
    }
    std::string Path(const std::string& leaf) const { return fFolder + "/" + leaf; }
    std::string Read(const std::string& leaf) const { return scratch::ReadFile(Path(leaf)); }
    void Write(const std::string& leaf, const std::string& text) const
    {
        ASSERT_TRUE(scratch::WriteFile(Path(leaf), text));
    }

    std::string fFolder;
};

std::string MimeAttribute(const std::string& path, bool preferredApp)
{
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char value[B_MIME_TYPE_LENGTH] = {};
    status_t status = preferredApp ? info.GetPreferredApp(value) : info.GetType(value);
    return status == B_OK ? value : "";
}

} // namespace

TEST_F(EditScriptFileTest, NewScriptHoldsOnlyTheSectionAndIsTypedAsText)
{
    EditScriptFile("UserBootscript", "ACME_TOOL", "# ACME Tool\nexport ACME=1");

    EXPECT_EQ(Read("UserBootscript"),
              "#BEGIN_ACME_TOOL\n# ACME Tool\nexport ACME=1\n#END_ACME_TOOL\n");
    EXPECT_TRUE(scratch::Exists(Path("UserBootscript.orig")));
    EXPECT_EQ(Read("UserBootscript.orig"), "");
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript.tmp")));
    EXPECT_EQ(MimeAttribute(Path("UserBootscript"), false), "text/plain");
    EXPECT_EQ(MimeAttribute(Path("UserBootscript"), true), "application/x-vnd.Be-STEE");
}

TEST_F(EditScriptFileTest, NullContentsWithoutScriptOrSampleLeavesAnEmptyTypedScript)
{
    EditScriptFile("UserSetupEnvironment", "T", nullptr);

    ASSERT_TRUE(scratch::Exists(Path("UserSetupEnvironment")));
    EXPECT_EQ(Read("UserSetupEnvironment"), "");
    EXPECT_EQ(MimeAttribute(Path("UserSetupEnvironment"), false), "text/plain");
}

TEST_F(EditScriptFileTest, SampleIsCopiedBeforeTheSectionIsAdded)
{
    Write("UserBootscript.sample", "# sample\necho sample\n");

    EditScriptFile("UserBootscript", "T", "body");

    EXPECT_EQ(Read("UserBootscript"), "# sample\necho sample\n#BEGIN_T\nbody\n#END_T\n");
    EXPECT_EQ(Read("UserBootscript.orig"), "# sample\necho sample\n");
    EXPECT_EQ(Read("UserBootscript.sample"), "# sample\necho sample\n");
}

TEST_F(EditScriptFileTest, BackupHoldsTheStateBeforeTheLatestEdit)
{
    Write("UserBootscript", "first\n");
    EditScriptFile("UserBootscript", "StartUpFolder", "startup");
    EditScriptFile("UserBootscript", "PKG", "package");

    EXPECT_EQ(Read("UserBootscript.orig"),
              "first\n#BEGIN_StartUpFolder\nstartup\n#END_StartUpFolder\n");
    EXPECT_EQ(Read("UserBootscript"), "first\n#BEGIN_StartUpFolder\nstartup\n#END_StartUpFolder\n"
                                      "#BEGIN_PKG\npackage\n#END_PKG\n");
}

TEST_F(EditScriptFileTest, SectionIsReplacedWhereTheOldOneStood)
{
    Write("UserBootscript", "before\n#BEGIN_T\nold 1\nold 2\n#END_T\nafter\n");

    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "before\n#BEGIN_T\nnew\n#END_T\nafter\n");
    EXPECT_EQ(Read("UserBootscript.orig"), "before\n#BEGIN_T\nold 1\nold 2\n#END_T\nafter\n");

    // The same edit again still leaves one section.
    EditScriptFile("UserBootscript", "T", "newer");
    EXPECT_EQ(Read("UserBootscript"), "before\n#BEGIN_T\nnewer\n#END_T\nafter\n");
    EXPECT_FALSE(scratch::Exists(Path("UserBootscript.tmp")));
}

TEST_F(EditScriptFileTest, DuplicateSectionsBecomeOneAtTheFirstPlace)
{
    Write("UserBootscript", "#BEGIN_T\na\n#END_T\nkeep\n#BEGIN_T\nb\n#END_T\n");

    EditScriptFile("UserBootscript", "T", "c");
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_T\nc\n#END_T\nkeep\n");
}

TEST_F(EditScriptFileTest, NullContentsRemovesTheSectionAndItsMarkers)
{
    Write("UserSetupEnvironment", "export A=1\n#BEGIN_T\nexport B=2\n#END_T\nexport C=3\n");

    EditScriptFile("UserSetupEnvironment", "T", nullptr);
    EXPECT_EQ(Read("UserSetupEnvironment"), "export A=1\nexport C=3\n");

    // Nothing left to remove: the script stays as it is.
    EditScriptFile("UserSetupEnvironment", "T", nullptr);
    EXPECT_EQ(Read("UserSetupEnvironment"), "export A=1\nexport C=3\n");
}

TEST_F(EditScriptFileTest, TagThatBeginsAnotherTagLeavesThatSectionAlone)
{
    Write("UserBootscript", "#BEGIN_AB\nab\n#END_AB\n");

    EditScriptFile("UserBootscript", "A", "a");
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_AB\nab\n#END_AB\n#BEGIN_A\na\n#END_A\n");

    EditScriptFile("UserBootscript", "A", nullptr);
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_AB\nab\n#END_AB\n");
}

TEST_F(EditScriptFileTest, TagsWithPatternCharactersMatchLiterally)
{
    const char* tag = "C++ (v1.*)[x]$^|?\\";
    std::string begin = std::string("#BEGIN_") + tag + "\n";
    std::string end = std::string("#END_") + tag + "\n";
    Write("UserBootscript",
          "#BEGIN_C++ (v1.0)[x]\nother\n#END_C++ (v1.0)[x]\n" + begin + "old\n" + end + "tail\n");

    EditScriptFile("UserBootscript", tag, "new");
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_C++ (v1.0)[x]\nother\n#END_C++ (v1.0)[x]\n" + begin +
                                          "new\n" + end + "tail\n");
}

TEST_F(EditScriptFileTest, TrailingBlanksOfTagsAndOfEditedLinesAreTolerated)
{
    Write("UserBootscript", "#BEGIN_T \nold\n#END_T \n#BEGIN_U  \r\nold\n#END_U\t\r\n");

    EditScriptFile("UserBootscript", "T ", "t");
    EditScriptFile("UserBootscript", "U", "u");
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_T \nt\n#END_T \n#BEGIN_U\nu\n#END_U\n");
}

TEST_F(EditScriptFileTest, LastLineWithoutNewlineKeepsItsOwnLine)
{
    Write("UserBootscript", "export PATH=$PATH:/opt/bin");

    EditScriptFile("UserBootscript", "T", "one");
    EXPECT_EQ(Read("UserBootscript"), "export PATH=$PATH:/opt/bin\n#BEGIN_T\none\n#END_T\n");
}

TEST_F(EditScriptFileTest, MarkerJoinedToAnEarlierLineIsFoundAndThatLineKept)
{
    Write("UserBootscript", "echo hi#BEGIN_T\nold\n#END_T\n");

    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "echo hi\n#BEGIN_T\nnew\n#END_T\n");
}

TEST_F(EditScriptFileTest, UnfinishedSectionIsKeptAndTheNewOneAppended)
{
    Write("UserBootscript", "x\n#BEGIN_T\ny\n");

    EditScriptFile("UserBootscript", "T", "new");
    EXPECT_EQ(Read("UserBootscript"), "x\n#BEGIN_T\ny\n#BEGIN_T\nnew\n#END_T\n");

    // The next edit replaces the finished section only; "y" survives.
    EditScriptFile("UserBootscript", "T", "newer");
    EXPECT_EQ(Read("UserBootscript"), "x\n#BEGIN_T\ny\n#BEGIN_T\nnewer\n#END_T\n");
}

TEST_F(EditScriptFileTest, EndLineBeforeTheFirstBeginLineIsKept)
{
    Write("UserBootscript", "#END_T\nq\n#BEGIN_T\nold\n#END_T\nz\n");

    EditScriptFile("UserBootscript", "T", nullptr);
    EXPECT_EQ(Read("UserBootscript"), "#END_T\nq\nz\n");
}

TEST_F(EditScriptFileTest, ScriptKeepsItsMode)
{
    Write("UserBootscript", "#BEGIN_T\nold\n#END_T\n");
    ASSERT_EQ(chmod(Path("UserBootscript").c_str(), 0750), 0);

    EditScriptFile("UserBootscript", "T", "new");
    struct stat st {
    };
    ASSERT_EQ(stat(Path("UserBootscript").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(Read("UserBootscript"), "#BEGIN_T\nnew\n#END_T\n");
}

TEST_F(EditScriptFileTest, NamesOutsideTheBootFolderAndMultiLineTagsAreRefused)
{
    scratch::Dir outside("outside");
    std::string escape = "../" + std::string(BPath(outside.Path().c_str()).Leaf()) + "/x";
    EditScriptFile(escape.c_str(), "T", "body");
    EditScriptFile("UserBootscript", "T\nrm -rf /", "body");
    EditScriptFile(nullptr, "T", "body");
    EditScriptFile("UserBootscript", nullptr, "body");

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
if [ -d $startup_folder ]
then
\t#
\t# Add items with attributes to file
\t#
\techo "#!/bin/sh" > /tmp/startup_pri_$$
\t/bin/catattr run_priority "$startup_folder"/* 2>| /tmp/errs_$$ |
\t/bin/awk -F: '{printf("%s~\"%s\"\n",$NF,substr($1,0,length($1)-1));}' |
\tsort -n |
\t/bin/awk -F '~' '{printf("%s &\n",$2)}' >> /tmp/startup_pri_$$
\t#
\t# get items that dont have the proper attributes
\t#
\techo "#!/bin/sh" > /tmp/startup_no_pri_$$
\tsed -e 's/ file /~/' -e 's/ attribute /~/' /tmp/errs_$$ |
\t/bin/awk -F '~' '{printf("\""$2"\" &\n")}' >> /tmp/startup_no_pri_$$
\t#
\t# Change permission
\t#
\t/bin/chmod a+x /tmp/startup_pri_$$
\t/bin/chmod a+x /tmp/startup_no_pri_$$
\t#
\t# Execute files in background
\t#
\t/tmp/startup_pri_$$
\t/bin/sleep 1
\t/tmp/startup_no_pri_$$
\t#
\t# Clean up files
\t#
\t/bin/rm -f /tmp/startup_pri_$$
\t/bin/rm -f /tmp/startup_no_pri_$$
\t/bin/rm -f /tmp/errs_$$
fi
#)");
    std::string withTabs;
    for (size_t i = 0; i < expected.size(); i++) {
        if (expected.compare(i, 3, "\n\\t") == 0) {
            withTabs += "\n\t";
            i += 2;
        } else {
            withTabs += expected[i];
        }
    }
    EXPECT_EQ(config.BuildStartupString("/home/user/.config/StartUp"), withTabs);
}

TEST(BuildStartupString, PathThatTheShellWouldSplitIsQuoted)
{
    InstallConfig config;
    std::string text = config.BuildStartupString("/home/a b/it's $(here)/StartUp");
    EXPECT_NE(text.find("\nstartup_folder='/home/a b/it'\\''s $(here)/StartUp'\n"
                        "if [ -d \"$startup_folder\" ]\nthen\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.back(), '#');
}

TEST(BuildStartupString, SectionRunsWithoutRunningThePathAsCommands)
{
    scratch::Dir folder("startup dir");
    std::string marker = folder / "injected";
    std::string path = folder.Path() + "/$(touch '" + marker + "')";
    InstallConfig config;
    std::string script = folder / "section.sh";
    // Only the assignment and the folder test: the rest needs the original tools.
    std::string text = config.BuildStartupString(path.c_str());
    std::string head = text.substr(0, text.find("then\n"));
    ASSERT_TRUE(scratch::WriteFile(script, head + "then echo yes; else echo no; fi\n"));
    std::string command = "/bin/sh '" + script + "' > '" + (folder / "out") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(scratch::ReadFile(folder / "out"), "no\n");
    EXPECT_FALSE(scratch::Exists(marker));
}
