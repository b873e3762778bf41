/*
 * Tests how InstallConfig::ReplaceControl settles a clash between an entry arriving from the
 * installation folder and one of the same name already in the destination folder. Each test builds
 * a scratch installation folder, a "dest" folder and a "Saved Files" folder, and opens the run
 * log. The engine gets a ScriptedPrompt through SetReplacePrompt, so the "Prompt" policy is
 * answered from a queue and every question is recorded. The checks then read the files left
 * behind, the log text and the ask-again/last-answer pair. That pair persists between calls, so an
 * apply-to-all answer carries over to later conflicts that share it.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "Path.h"
#include "ReplacePrompt.h"
#include "Scratch.h"
#include "../lib/TestMount.h"
#include "TreeOps.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

// Answers from a script and records every question.
class ScriptedPrompt : public ReplacePrompt
{
public:
    // What one Ask call was given, kept so tests can check the paths shown and whether
    // apply-to-all was offered.
    struct Question {
        std::string incoming;
        std::string existing;
        bool offerApplyToAll;
    };

    // Records the question first, so calls made after the script runs out are still counted. It
    // then answers with the oldest scripted answer, or with a default-constructed ReplaceAnswer
    // when none is left.
    ReplaceAnswer Ask(const char* incomingPath, const char* existingPath, bool offerApplyToAll,
                      StopContext*) override
    {
        fQuestions.push_back({incomingPath, existingPath, offerApplyToAll});
        ReplaceAnswer answer;
        if (!fAnswers.empty()) {
            answer = fAnswers.front();
            fAnswers.pop_front();
        }
        return answer;
    }

    // Queues one answer; answers are used in the order they were scripted, one per Ask call.
    void Script(bool replace, bool applyToAll) { fAnswers.push_back({replace, applyToAll}); }
    const std::vector<Question>& Questions() const { return fQuestions; }

private:
    // Answers not yet used, oldest at the front.
    std::deque<ReplaceAnswer> fAnswers;
    // Every question asked so far, in order; tests compare its size to tell whether the engine
    // asked or answered from memory.
    std::vector<Question> fQuestions;
};

class ReplaceTest : public ::testing::Test
{
protected:
    // The log must really be open because most tests compare its exact text. The Saved Files
    // folder exists by default; one test removes it to show the engine makes it again.
    void SetUp() override
    {
        SetReplacePrompt(&fPrompt);
        fConfig.AddBool(config::kOptLog, true);
        fConfig.OpenLog(LogPath().c_str());
        ASSERT_TRUE(fConfig.IsLogOpen());
        ASSERT_EQ(mkdir(SavedFolder().c_str(), 0755), 0);
        ASSERT_EQ(mkdir((fInstall / "dest").c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // Clears the global prompt so it does not keep pointing at this fixture's member after the
        // test.
        SetReplacePrompt(nullptr);
        fConfig.CloseLog();
    }

    // A test that changes this option a second time removes the name first, as
    // RenameKeepsExistingBesideUnderFreeNames does.
    void SaveReplaced(bool save) { fConfig.AddBool(config::kOptSaveReplaced, save); }

    std::string LogPath() const { return fInstall / "Log"; }
    std::string SavedFolder() const { return fInstall / "Saved Files"; }
    std::string DestFolder() const { return fInstall / "dest"; }
    std::string LogText() const { return scratch::ReadFile(LogPath()); }

    // An incoming entry in the installation folder and an existing one of the same name
    // in the destination folder.
    std::string Conflict(const std::string& leaf, const std::string& existing = "old")
    {
        // The incoming entry always holds "new" and the existing one holds the given text, so a
        // test can tell which file ended up where. Calling again with the same leaf rewrites both
        // files.
        std::string incoming = fInstall / leaf;
        EXPECT_TRUE(scratch::WriteFile(incoming, "new"));
        EXPECT_TRUE(scratch::WriteFile(DestFolder() + "/" + leaf, existing));
        return incoming;
    }

    // Every call in a test passes the same fAskAgain/fLastAnswer pair, so a remembered
    // apply-to-all answer reaches later conflicts the way it would across one run.
    bool Control(const std::string& incoming, const char* policy)
    {
        return fConfig.ReplaceControl(DestFolder(), incoming, policy, &fAskAgain, &fLastAnswer,
                                      SavedFolder());
    }

    // Declared before fConfig, so the scratch folder is built before the config and removed after
    // it.
    scratch::Dir fInstall{"install"};
    ScriptedPrompt fPrompt;
    InstallConfig fConfig;
    // Both start true, the state before any question has been answered.
    bool fAskAgain = true;
    bool fLastAnswer = true;
};

} // namespace

// With no entry at the destination, every policy, even an empty or unknown one, answers true.
// Nothing is asked or logged, and the remembered pair is left unchanged.
TEST_F(ReplaceTest, NoExistingEntryAnswersTrueWithoutAnything)
{
    SaveReplaced(true);
    std::string incoming = fInstall / "fresh";
    ASSERT_TRUE(scratch::WriteFile(incoming, "new"));
    for (const char* policy : {"Prompt", "Rename", "Replace", "", "whatever"})
        EXPECT_TRUE(Control(incoming, policy)) << policy;
    EXPECT_TRUE(fPrompt.Questions().empty());
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(fAskAgain);
    EXPECT_TRUE(fLastAnswer);
}

// Replacing without saving leaves the old file in place for the move that follows. The question
// shows the incoming path as given and the destination folder plus the leaf as the existing path.
TEST_F(ReplaceTest, PromptReplaceWithoutSavingLeavesExistingForTheMove)
{
    SaveReplaced(false);
    fPrompt.Script(true, false);
    std::string incoming = Conflict("app");
    EXPECT_TRUE(Control(incoming, "Prompt"));

    ASSERT_EQ(fPrompt.Questions().size(), 1u);
    EXPECT_EQ(fPrompt.Questions()[0].incoming, incoming);
    EXPECT_EQ(fPrompt.Questions()[0].existing, DestFolder() + "/app");
    EXPECT_TRUE(fPrompt.Questions()[0].offerApplyToAll);
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/app"), "old");
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(fAskAgain);
    EXPECT_TRUE(fLastAnswer);
}

// With saving on, the existing entry is moved into Saved Files under its own leaf name, and one
// log line records it.
TEST_F(ReplaceTest, PromptReplaceWithSavingMovesExistingIntoSavedFiles)
{
    SaveReplaced(true);
    fPrompt.Script(true, false);
    EXPECT_TRUE(Control(Conflict("app"), "Prompt"));
    EXPECT_FALSE(scratch::Exists(DestFolder() + "/app"));
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/app"), "old");
    EXPECT_EQ(LogText(), "\t\t\tExisting file saved.\n");
}

// A plain decline returns false and sets the last answer, but keeps fAskAgain true, so the next
// conflict is asked again.
TEST_F(ReplaceTest, PromptDeclinedTouchesNothing)
{
    SaveReplaced(true);
    fPrompt.Script(false, false);
    EXPECT_FALSE(Control(Conflict("app"), "Prompt"));
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/app"), "old");
    EXPECT_FALSE(scratch::Exists(SavedFolder() + "/app"));
    EXPECT_EQ(LogText(), "");
    EXPECT_FALSE(fLastAnswer);
    EXPECT_TRUE(fAskAgain);
}

// Declining with apply-to-all clears fAskAgain, so the second conflict returns false without a
// question (the count stays 1) and its old file stays.
TEST_F(ReplaceTest, ApplyToAllDeclineIsRememberedPerKindOfConflict)
{
    SaveReplaced(false);
    fPrompt.Script(false, true);
    EXPECT_FALSE(Control(Conflict("one"), "Prompt"));
    EXPECT_FALSE(fAskAgain);
    EXPECT_FALSE(fLastAnswer);

    // Later item conflicts answer at once.
    EXPECT_FALSE(Control(Conflict("two"), "Prompt"));
    EXPECT_EQ(fPrompt.Questions().size(), 1u);
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/two"), "old");

    // Link conflicts keep their own pair and still ask.
    bool linkAskAgain = true, linkLastAnswer = true;
    fPrompt.Script(true, false);
    EXPECT_TRUE(fConfig.ReplaceControl(DestFolder(), Conflict("three"), "Prompt", &linkAskAgain,
                                       &linkLastAnswer, SavedFolder()));
    EXPECT_EQ(fPrompt.Questions().size(), 2u);

    // The remembered answer covers only "Prompt": other policies act as always.
    EXPECT_TRUE(Control(Conflict("four"), "Replace"));
    EXPECT_FALSE(scratch::Exists(DestFolder() + "/four"));
}

// One apply-to-all replace covers both conflicts: each existing file is saved under its own name
// and logged, and only one question is asked.
TEST_F(ReplaceTest, ApplyToAllReplaceSavesLaterConflictsWithoutAsking)
{
    SaveReplaced(true);
    fPrompt.Script(true, true);
    EXPECT_TRUE(Control(Conflict("one", "first"), "Prompt"));
    EXPECT_TRUE(Control(Conflict("two", "second"), "Prompt"));
    EXPECT_EQ(fPrompt.Questions().size(), 1u);
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/one"), "first");
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/two"), "second");
    EXPECT_EQ(LogText(), "\t\t\tExisting file saved.\n\t\t\tExisting file saved.\n");
}

// With no prompt installed, a "Prompt" conflict is declined and the existing file stays.
TEST_F(ReplaceTest, WithoutAPromptNothingIsReplaced)
{
    SetReplacePrompt(nullptr);
    SaveReplaced(false);
    EXPECT_FALSE(Control(Conflict("app"), "Prompt"));
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/app"), "old");
}

// First pass (save off): "doc" holding "first" becomes "doc copy". Second pass (save on): "doc
// copy" is taken, so "doc" holding "second" becomes "doc copy 1". Rename ignores the saving
// option, and its log line has no full stop.
TEST_F(ReplaceTest, RenameKeepsExistingBesideUnderFreeNames)
{
    for (bool save : {false, true}) {
        fConfig.RemoveName(config::kOptSaveReplaced);
        SaveReplaced(save);
        EXPECT_TRUE(Control(Conflict("doc", save ? "second" : "first"), "Rename"));
        EXPECT_FALSE(scratch::Exists(DestFolder() + "/doc"));
    }
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/doc copy"), "first");
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/doc copy 1"), "second");
    EXPECT_FALSE(scratch::Exists(SavedFolder() + "/doc"));
    EXPECT_EQ(LogText(), "\t\t\tExisting file renamed\n\t\t\tExisting file renamed\n");
    EXPECT_TRUE(fPrompt.Questions().empty());
}

// Replace removes the whole existing folder, nested content included, with one log line for it.
TEST_F(ReplaceTest, ReplaceWithoutSavingRemovesWholeFolder)
{
    SaveReplaced(false);
    std::string incoming = fInstall / "Tools";
    ASSERT_TRUE(scratch::WriteFile(incoming + "/new", "new"));
    ASSERT_TRUE(scratch::WriteFile(DestFolder() + "/Tools/sub/old", "old"));
    EXPECT_TRUE(Control(incoming, "Replace"));
    EXPECT_FALSE(scratch::Exists(DestFolder() + "/Tools"));
    EXPECT_EQ(LogText(), "\t\t\tExisting file removed.\n");
}

// The second "lib" finds "lib" already in Saved Files, so it is saved as "lib copy" and the first
// one is kept.
TEST_F(ReplaceTest, ReplaceWithSavingNeverOverwritesAnEarlierSavedEntry)
{
    SaveReplaced(true);
    EXPECT_TRUE(Control(Conflict("lib", "first"), "Replace"));
    EXPECT_TRUE(Control(Conflict("lib", "second"), "Replace"));
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/lib"), "first");
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/lib copy"), "second");
    EXPECT_EQ(LogText(), "\t\t\tExisting file saved.\n\t\t\tExisting file saved.\n");
}

// Only the exact spellings act as policies: lowercase, uppercase, empty, other words and a null
// policy all replace without asking.
TEST_F(ReplaceTest, UnknownAndMisspelledPoliciesReplaceWithoutAsking)
{
    SaveReplaced(false);
    int count = 0;
    for (const char* policy : {"", "Overwrite", "prompt", "rename", "PROMPT"}) {
        std::string leaf = "item" + std::to_string(count++);
        EXPECT_TRUE(Control(Conflict(leaf), policy)) << policy;
        EXPECT_FALSE(scratch::Exists(DestFolder() + "/" + leaf)) << policy;
        EXPECT_FALSE(scratch::Exists(DestFolder() + "/" + leaf + " copy")) << policy;
    }
    EXPECT_TRUE(fPrompt.Questions().empty());
    EXPECT_TRUE(Control(Conflict("null"), nullptr));
}

// A symbolic link whose target does not exist still counts as an existing entry. lstat, which does
// not follow links, then shows the link itself is gone.
TEST_F(ReplaceTest, DanglingLinkAtDestinationIsAConflict)
{
    SaveReplaced(false);
    std::string incoming = fInstall / "app";
    ASSERT_TRUE(scratch::WriteFile(incoming, "new"));
    ASSERT_EQ(symlink("/nonexistent", (DestFolder() + "/app").c_str()), 0);
    EXPECT_TRUE(Control(incoming, "Replace"));
    struct stat st {
    };
    EXPECT_NE(lstat((DestFolder() + "/app").c_str(), &st), 0);
    EXPECT_EQ(LogText(), "\t\t\tExisting file removed.\n");
}

// When the destination folder is the installation folder, the "existing" path is the incoming
// entry itself; the call returns false and the file keeps its content.
TEST_F(ReplaceTest, IncomingEntryItselfIsNeverRemoved)
{
    SaveReplaced(false);
    std::string incoming = fInstall / "app";
    ASSERT_TRUE(scratch::WriteFile(incoming, "new"));
    // The destination folder is the installation folder itself.
    EXPECT_FALSE(fConfig.ReplaceControl(fInstall.Path(), incoming, "Replace", &fAskAgain,
                                        &fLastAnswer, SavedFolder()));
    EXPECT_EQ(scratch::ReadFile(incoming), "new");
    EXPECT_EQ(LogText(), "");
}

// With an empty saved-files path the existing entry cannot be saved. The call returns false, logs
// nothing, leaves the old file, and records the leaf name "app" as a run failure.
TEST_F(ReplaceTest, EntryThatCannotBeSavedIsKeptAndNotReplaced)
{
    SaveReplaced(true);
    std::string incoming = Conflict("app");
    // No usable saved-files folder.
    EXPECT_FALSE(fConfig.ReplaceControl(DestFolder(), incoming, "Replace", &fAskAgain, &fLastAnswer,
                                        std::string()));
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/app"), "old");
    EXPECT_EQ(LogText(), "");
    ASSERT_EQ(fConfig.Run().Failures().size(), 1u);
    EXPECT_EQ(fConfig.Run().Failures()[0], "app");
}

TEST_F(ReplaceTest, SavedFilesFolderIsMadeWhenMissing)
{
    SaveReplaced(true);
    // Removes the folder SetUp made, so the save must create it again.
    ASSERT_EQ(rmdir(SavedFolder().c_str()), 0);
    EXPECT_TRUE(Control(Conflict("app"), "Replace"));
    EXPECT_EQ(scratch::ReadFile(SavedFolder() + "/app"), "old");
}

// If the incoming entry does not exist, no policy touches the destination, renames it or asks, and
// each returns false.
TEST_F(ReplaceTest, ExistingEntryStaysWhenNothingArrivedToReplaceIt)
{
    SaveReplaced(false);
    fPrompt.Script(true, false);
    ASSERT_TRUE(scratch::WriteFile(DestFolder() + "/app", "old"));
    std::string missing = fInstall / "app";
    for (const char* policy : {"Replace", "Rename", "Prompt"})
        EXPECT_FALSE(Control(missing, policy)) << policy;
    EXPECT_EQ(scratch::ReadFile(DestFolder() + "/app"), "old");
    EXPECT_FALSE(scratch::Exists(DestFolder() + "/app copy"));
    EXPECT_TRUE(fPrompt.Questions().empty());
    EXPECT_EQ(LogText(), "");
}

TEST_F(ReplaceTest, ConflictsInFoldersDeeperThanAPathObjectHoldsAreSettled)
{
    SaveReplaced(false);
    // Longer than a path object takes, well within what the system allows.
    std::string deep = DestFolder();
    // Each step adds 61 characters, stopping once the path is more than 100 longer than
    // B_PATH_NAME_LENGTH.
    while (deep.size() <= B_PATH_NAME_LENGTH + 100)
        deep += "/" + std::string(60, 'd');
    std::error_code error;
    ASSERT_TRUE(std::filesystem::create_directories(deep, error)) << error.message();
    ASSERT_TRUE(scratch::WriteFile(fInstall / "doc", "new"));
    ASSERT_TRUE(scratch::WriteFile(deep + "/doc", "old"));
    ASSERT_TRUE(scratch::WriteFile(fInstall / "tool", "new"));
    ASSERT_TRUE(scratch::WriteFile(deep + "/tool", "old"));

    EXPECT_TRUE(fConfig.ReplaceControl(deep, fInstall / "doc", "Rename", &fAskAgain, &fLastAnswer,
                                       SavedFolder()));
    EXPECT_FALSE(scratch::Exists(deep + "/doc"));
    EXPECT_EQ(scratch::ReadFile(deep + "/doc copy"), "old");

    EXPECT_TRUE(fConfig.ReplaceControl(deep, fInstall / "tool", "Replace", &fAskAgain, &fLastAnswer,
                                       SavedFolder()));
    EXPECT_FALSE(scratch::Exists(deep + "/tool"));
    // Rename and Replace both work at that depth, each logging one line, and no failure is
    // recorded.
    EXPECT_EQ(LogText(), "\t\t\tExisting file renamed\n\t\t\tExisting file removed.\n");
    EXPECT_TRUE(fConfig.Run().Failures().empty());
}

TEST_F(ReplaceTest, AnEntrySavedAndRestoredAcrossFileSystemsKeepsExactlyItsAttributes)
{
    // The destination is a separate tmpfs, so saving into the scratch Saved Files folder, and
    // moving back, crosses file systems.
    TestMount volume("tmpfs", "size=1m");
    SKIP_UNLESS_MOUNTED(volume);
    SaveReplaced(true);
    auto names = [](const std::string& path) {
        char list[1024] = {};
        // listxattr returns the names as one NUL-separated block, or -1 on failure; clamping to 0
        // turns a failure into an empty list instead of a huge length.
        return std::string(list, size_t(std::max<ssize_t>(listxattr(path.c_str(), list, 1024), 0)));
    };
    // The user's files: one without attributes, one with an attribute of its own.
    for (const char* attribute : {"", "user.comment"}) {
        // First pass has no attribute, second pass adds "user.comment". Each pass rewrites the
        // file, and the name list is taken after the attribute is set.
        std::string mine = volume / "notes.txt";
        ASSERT_TRUE(scratch::WriteFile(mine, "the user's own text\n"));
        if (*attribute != '\0') {
            ASSERT_EQ(setxattr(mine.c_str(), attribute, "kept", 4, 0), 0);
        }
        const std::string before = names(mine);
        ASSERT_TRUE(scratch::WriteFile(fInstall / "notes.txt", "new"));
        ASSERT_TRUE(fConfig.ReplaceControl(volume.Path(), fInstall / "notes.txt", "Replace",
                                           &fAskAgain, &fLastAnswer, SavedFolder()));
        // The saved copy must carry exactly the same attribute names, no more and no fewer, and so
        // must the file once moved back with TreeOps::Move.
        EXPECT_EQ(names(SavedFolder() + "/notes.txt"), before) << attribute;
        ASSERT_EQ(TreeOps::Move(SavedFolder() + "/notes.txt", mine), B_OK);
        EXPECT_EQ(names(mine), before) << attribute;
        EXPECT_EQ(scratch::ReadFile(mine), "the user's own text\n");
    }
}
