/*
 * Tests for BootHooks, which wire the boot scripts into login: UserSetupEnvironment is sourced
 * from a profile section, and UserBootscript is run from an autostart desktop entry. Most tests go
 * through EditScriptFile, which writes marked sections into the scripts and places the hooks.
 * RemoveUnused is then expected to take a hook away once its script has no section left, while
 * keeping the user's own lines. The fixture wipes every touched folder and file before and after
 * each test, so no test sees another's hooks. Some tests start a real shell to prove the profile
 * really sources the script.
 */
#include "BootHooks.h"
#include "BootScript.h"

#include "FindDirectory.h"
#include "InstallConfig.h"
#include "Path.h"
#include "Scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// The user's and the system's boot folders and hooks, cleared before and after each test.
class BootHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    // Removes every path a test may create, including the system's profile.d and boot folders and
    // the file a profile link points to; remove_all on a missing path simply removes nothing, so
    // this also works on a fresh home.
    void Clean()
    {
        for (const std::string& path :
             {Folder(B_USER_BOOT_DIRECTORY), Folder(B_USER_CONFIG_DIRECTORY) + "/autostart",
              scratch::Home() + "/.profile", scratch::Home() + "/shared profile",
              scratch::Home() + "/.bash_profile", Folder(B_BEOS_BOOT_DIRECTORY),
              Folder(B_BEOS_ETC_DIRECTORY) + "/profile.d", Folder(B_COMMON_BOOT_DIRECTORY)})
            fs::remove_all(path);
    }

    // Resolves a directory constant through find_directory; a failed lookup is only a non-fatal
    // expectation failure, so the test goes on with whatever path the BPath holds.
    static std::string Folder(directory_which which)
    {
        BPath path;
        EXPECT_EQ(find_directory(which, &path), B_OK);
        return path.Path();
    }
    static std::string Profile() { return scratch::Home() + "/.profile"; }
    static std::string Autostart()
    {
        return Folder(B_USER_CONFIG_DIRECTORY) + "/autostart/velquor-userbootscript.desktop";
    }
};

} // namespace

TEST_F(BootHooksTest, FirstSectionsHookBothScriptsIntoTheLogin)
{
    // Gathers the folders EditScriptFile had to make, so they can be checked against the list the
    // deinstaller would need.
    std::vector<std::string> created;
    // Written without a trailing newline, so the section must begin on a fresh line.
    ASSERT_TRUE(scratch::WriteFile(Profile(), "export PATH=$PATH:$HOME/bin"));
    EditScriptFile("UserSetupEnvironment", "PKG", "export PKG_HOME=/opt/pkg", &created);
    EditScriptFile("UserBootscript", "PKG", "echo boot", &created);

    std::string environment = Folder(B_USER_BOOT_DIRECTORY) + "/UserSetupEnvironment";
    std::string profile = scratch::ReadFile(Profile());
    // The user's line keeps its place; the section follows on a line of its own.
    EXPECT_EQ(profile.rfind("export PATH=$PATH:$HOME/bin\n#BEGIN_VelquorSetupEnvironment\n", 0), 0u)
        << profile;
    // The section sources the environment script by its absolute path, and HookPath names the
    // user's .profile as the file holding that hook.
    EXPECT_NE(profile.find(". " + environment + "\n"), std::string::npos) << profile;
    EXPECT_EQ(BootHooks::HookPath(environment), Profile());

    std::string autostart = scratch::ReadFile(Autostart());
    EXPECT_NE(
        autostart.find("\nExec=/bin/sh " + Folder(B_USER_BOOT_DIRECTORY) + "/UserBootscript\n"),
        std::string::npos)
        << autostart;
    // The folders the hooks needed are reported for the deinstaller.
    EXPECT_NE(
        std::find(created.begin(), created.end(), Folder(B_USER_CONFIG_DIRECTORY) + "/autostart"),
        created.end());

    // A second section adds no second hook.
    EditScriptFile("UserSetupEnvironment", "OTHER", "export OTHER=1");
    // The profile must be byte for byte the same as after the first section.
    EXPECT_EQ(scratch::ReadFile(Profile()), profile);

    // Sources the profile with HOME pointed at the scratch home and prints both variables;
    // "/opt/pkg 1" shows that both sections are read through the one hook.
    std::string command = "HOME='" + scratch::Home() +
                          "' /bin/sh -c '. \"$HOME/.profile\"; echo \"$PKG_HOME $OTHER\"' > '" +
                          scratch::Home() + "/out'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(scratch::ReadFile(scratch::Home() + "/out"), "/opt/pkg 1\n");
    fs::remove(scratch::Home() + "/out");
}

TEST_F(BootHooksTest, HooksGoWhenNoSectionIsLeft)
{
    ASSERT_TRUE(scratch::WriteFile(Profile(), "umask 022\n"));
    EditScriptFile("UserSetupEnvironment", "A", "export A=1");
    EditScriptFile("UserSetupEnvironment", "B", "export B=1");
    EditScriptFile("UserBootscript", "A", "echo a");
    std::string environment = Folder(B_USER_BOOT_DIRECTORY) + "/UserSetupEnvironment";
    std::string bootScript = Folder(B_USER_BOOT_DIRECTORY) + "/UserBootscript";

    // One section left: the environment hook stays.
    EditScriptFile("UserSetupEnvironment", "A", nullptr);
    // Section B still exists, so RemoveUnused reports success but leaves the hook in place.
    EXPECT_TRUE(BootHooks::RemoveUnused(environment));
    EXPECT_NE(scratch::ReadFile(Profile()).find("#BEGIN_VelquorSetupEnvironment"),
              std::string::npos);

    // None left: the hooks go, the emptied scripts and their backups too; the user's
    // profile is as it was.
    EditScriptFile("UserSetupEnvironment", "B", nullptr);
    EditScriptFile("UserBootscript", "A", nullptr);
    // With both scripts emptied, the hooks, the scripts and their .orig backups all go, and only
    // the user's umask line is left.
    EXPECT_TRUE(BootHooks::RemoveUnused(environment));
    EXPECT_TRUE(BootHooks::RemoveUnused(bootScript));
    EXPECT_EQ(scratch::ReadFile(Profile()), "umask 022\n");
    EXPECT_FALSE(scratch::Exists(Autostart()));
    for (const std::string& gone :
         {environment, environment + ".orig", bootScript, bootScript + ".orig"})
        EXPECT_FALSE(scratch::Exists(gone)) << gone;
}

TEST_F(BootHooksTest, ScriptWithLinesOfItsOwnStaysWhenItsHookGoes)
{
    std::string bootScript = Folder(B_USER_BOOT_DIRECTORY) + "/UserBootscript";
    // The script exists with a line of the user's own before any section is added.
    ASSERT_TRUE(scratch::WriteFile(bootScript, "echo mine\n"));
    EditScriptFile("UserBootscript", "A", "echo a");
    ASSERT_TRUE(scratch::Exists(Autostart()));
    EditScriptFile("UserBootscript", "A", nullptr);

    // The hook is removed, but the script keeps the user's line because that line is not part of a
    // section.
    EXPECT_TRUE(BootHooks::RemoveUnused(bootScript));
    EXPECT_EQ(scratch::ReadFile(bootScript), "echo mine\n");
    EXPECT_FALSE(scratch::Exists(Autostart()));
    // The profile was never made, and removing a hook that is not there is no fault.
    EXPECT_FALSE(scratch::Exists(Profile()));
    // No environment hook was ever placed; this must still return true and must not create a
    // profile.
    EXPECT_TRUE(BootHooks::RemoveUnused(Folder(B_USER_BOOT_DIRECTORY) + "/UserSetupEnvironment"));
    EXPECT_FALSE(scratch::Exists(Profile()));
}

TEST_F(BootHooksTest, ProfileKeptBehindALinkIsEditedWhereItLives)
{
    std::string shared = scratch::Home() + "/shared profile";
    ASSERT_TRUE(scratch::WriteFile(shared, "# shared\n"));
    // The profile is a link; the section must be written into the target file, and the link itself
    // must stay a link.
    fs::create_symlink(shared, Profile());
    EditScriptFile("UserSetupEnvironment", "A", "export A=1");

    EXPECT_TRUE(fs::is_symlink(Profile()));
    EXPECT_NE(scratch::ReadFile(shared).find("#BEGIN_VelquorSetupEnvironment"), std::string::npos);

    EditScriptFile("UserSetupEnvironment", "A", nullptr);
    EXPECT_TRUE(BootHooks::RemoveUnused(Folder(B_USER_BOOT_DIRECTORY) + "/UserSetupEnvironment"));
    EXPECT_TRUE(fs::is_symlink(Profile()));
    // After removal, the shared file is back to its original single line.
    EXPECT_EQ(scratch::ReadFile(shared), "# shared\n");
}

TEST_F(BootHooksTest, SystemScriptsUseTheSystemsProfileFolderAndAutostart)
{
    std::string folder = Folder(B_BEOS_BOOT_DIRECTORY);
    std::string environment = folder + "/UserSetupEnvironment";
    std::string bootScript = folder + "/UserBootscript";
    ASSERT_TRUE(scratch::WriteFile(environment, "#BEGIN_S\nexport S=1\n#END_S\n"));
    ASSERT_TRUE(scratch::WriteFile(bootScript, "#BEGIN_S\necho s\n#END_S\n"));

    std::vector<std::string> created;
    // Place is called directly on scripts that already contain sections, with no EditScriptFile
    // step.
    ASSERT_TRUE(BootHooks::Place(environment, &created));
    ASSERT_TRUE(BootHooks::Place(bootScript, &created));
    std::string profileScript =
        Folder(B_BEOS_ETC_DIRECTORY) + "/profile.d/" + "velquor-usersetupenvironment.sh";
    std::string autostart = Folder(B_COMMON_BOOT_DIRECTORY) + "/velquor-userbootscript.desktop";
    EXPECT_EQ(BootHooks::HookPath(environment), profileScript);
    EXPECT_NE(scratch::ReadFile(profileScript).find(". " + environment + "\n"), std::string::npos);
    EXPECT_NE(scratch::ReadFile(autostart).find("Exec=/bin/sh " + bootScript + "\n"),
              std::string::npos);
    // Nothing of the user's is touched.
    EXPECT_FALSE(scratch::Exists(Profile()));
    EXPECT_FALSE(scratch::Exists(Autostart()));

    // The environment script keeps a comment but no section, and the boot script becomes empty;
    // both hooks must go.
    ASSERT_TRUE(scratch::WriteFile(environment, "# empty now\n"));
    ASSERT_TRUE(scratch::WriteFile(bootScript, ""));
    EXPECT_TRUE(BootHooks::RemoveUnused(environment));
    EXPECT_TRUE(BootHooks::RemoveUnused(bootScript));
    EXPECT_FALSE(scratch::Exists(profileScript));
    EXPECT_FALSE(scratch::Exists(autostart));
    // A file that still has content of its own is kept, while the empty boot script is deleted.
    EXPECT_EQ(scratch::ReadFile(environment), "# empty now\n");
    EXPECT_FALSE(scratch::Exists(bootScript));
}

TEST_F(BootHooksTest, OtherFilesHaveNoHook)
{
    // Only the two known script names inside the boot folder have hooks, so Place on any other
    // file is a successful no-op.
    std::string other = Folder(B_USER_BOOT_DIRECTORY) + "/Other";
    EXPECT_EQ(BootHooks::HookPath(other), "");
    EXPECT_TRUE(BootHooks::Place(other));
    // The right name in the wrong folder gets no hook either.
    EXPECT_EQ(BootHooks::HookPath(scratch::Home() + "/UserBootscript"), "");
}

TEST_F(BootHooksTest, BashLoginFileGetsTheSectionTooAndTheScriptIsReadOnce)
{
    std::string bashProfile = scratch::Home() + "/.bash_profile";
    // bash -l reads .bash_profile instead of .profile when it exists; this one also sources
    // .profile, which does not exist yet.
    ASSERT_TRUE(scratch::WriteFile(bashProfile, ". \"$HOME/.profile\"\n"));
    EditScriptFile("UserSetupEnvironment", "PKG", "export HITS=\"${HITS}x\"");

    EXPECT_NE(scratch::ReadFile(bashProfile).find("#BEGIN_VelquorSetupEnvironment"),
              std::string::npos);
    std::string out = scratch::Home() + "/out";
    // env -i clears the environment so that HITS starts empty; each time the script runs it
    // appends one x.
    std::string command = "env -i HOME='" + scratch::Home() +
                          "' PATH=/usr/bin:/bin /bin/bash -lc 'echo \"$HITS\"' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A single x means the script ran exactly once, even though the section sits in both
    // .bash_profile and .profile.
    EXPECT_EQ(scratch::ReadFile(out), "x\n");
    fs::remove(out);

    EditScriptFile("UserSetupEnvironment", "PKG", nullptr);
    EXPECT_TRUE(BootHooks::RemoveUnused(Folder(B_USER_BOOT_DIRECTORY) + "/UserSetupEnvironment"));
    // Removal restores .bash_profile exactly and leaves no .profile behind.
    EXPECT_EQ(scratch::ReadFile(bashProfile), ". \"$HOME/.profile\"\n");
    EXPECT_FALSE(scratch::Exists(Profile()));
}
