// The engine object: its status and log channels and its item lookups.

#include "InstallConfig.h"
#include "Configuration.h"
#include "Scratch.h"

#include <gtest/gtest.h>

namespace
{

// Copies every message it dispatches into fMessages, in arrival order. The tests never run this
// looper; they pump it themselves with WaitAndDispatch until enough messages have arrived.
class Recorder : public BLooper
{
public:
    // Keeps a copy, so later assertions do not depend on the dispatched message object outliving
    // its dispatch.
    void MessageReceived(BMessage* message) override { fMessages.push_back(*message); }
    std::vector<BMessage> fMessages;
};

// Runs one UpdateStatus call with the given text on a worker, through a messenger.
class StatusThread : public InstallConfig
{
public:
    // The text is owned by the object, so the pointer passed to UpdateStatus from Action stays
    // valid on the worker.
    explicit StatusThread(std::string text) : fText(std::move(text)) {}
    int32 Action() override
    {
        UpdateStatus("Installing %s...", fText.c_str());
        return 0;
    }

private:
    std::string fText;
};

// Reports progress through a large unpacking, as the install procedure does.
class ProgressThread : public InstallConfig
{
public:
    // The loop makes 1001 UpdateProgress calls (0 to 1000000 in steps of 1000), yet the test
    // expects 101 progress messages, so only a call that reaches a new whole percent is sent. The
    // final call 7 of 8 gives 700/8 = 87.5, shown as 87%.
    int32 Action() override
    {
        UpdateStatus("Installing %s...", "Big");
        for (uint64 done = 0; done <= 1000000; done += 1000)
            Run().UpdateProgress(done, 1000000);
        UpdateStatus("Installing %s...", "Small");
        Run().UpdateProgress(7, 8);
        return 0;
    }
};

// A withMeta of false leaves out kInstallMeta entirely, while a null optional gives meta without
// kOptional. MatchType reports these two cases with different stderr lines.
BMessage Item(const char* path, const char* optional, int32 size, bool withMeta = true)
{
    BMessage item;
    item.AddString(config::kFileName, path);
    item.AddInt32(config::kFileSize, size);
    if (withMeta) {
        BMessage meta;
        if (optional != nullptr)
            meta.AddString(config::kOptional, optional);
        item.AddMessage(config::kInstallMeta, &meta);
    }
    return item;
}

// Items are added under kInstallFile in vector order, so the index passed to ItemAt is the
// vector's index.
void SetItems(InstallConfig* engine, const std::vector<BMessage>& items)
{
    BMessage instructions;
    for (const BMessage& item : items)
        instructions.AddMessage(config::kInstallFile, &item);
    engine->AddMessage(config::kInstallInstructions, &instructions);
}

// Lookup results are not checked, so a missing index yields an empty message, and HasBool on it is
// false.
BMessage ItemAt(const InstallConfig& engine, int32 index)
{
    BMessage instructions, item;
    engine.FindMessage(config::kInstallInstructions, &instructions);
    instructions.FindMessage(config::kInstallFile, index, &item);
    return item;
}

} // namespace

// Without Go there is no messenger, and without OpenLog there is no file, so both calls must
// simply return.
TEST(InstallConfig, StatusWithoutMessengerSendsNothingAndLogWithoutFileDoesNothing)
{
    InstallConfig engine;
    engine.UpdateStatus("Checking %s", "things");
    engine.Log("nothing %d\n", 1);
    EXPECT_FALSE(engine.IsLogOpen());
}

TEST(InstallConfig, StatusTextIsCutAtNinetyNineBytesOnACharacterBoundary)
{
    Recorder looper;
    std::string name;
    // 60 characters of two bytes make a 120-byte name. Together with "Installing " and "..." that
    // is far over the 99-byte limit.
    for (int i = 0; i < 60; i++)
        name += "\xc3\xa9"; // two bytes each
    StatusThread engine(name);
    engine.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    // The first message is the status; the second is the thread-change message sent after Action
    // returns.
    while (looper.fMessages.size() < 2)
        looper.WaitAndDispatch(100000);
    ASSERT_EQ(looper.fMessages[0].what, kStatusMessage);
    std::string text = looper.fMessages[0].GetString("message");
    EXPECT_LE(text.size(), 99u);
    EXPECT_EQ(text.rfind("Installing ", 0), 0u);
    // "Installing " is 11 bytes; 44 whole two-byte characters fit after it.
    EXPECT_EQ(text.size(), 11u + 88u);
    EXPECT_EQ(looper.fMessages[1].what, kThreadChangeMessage);
}

TEST(InstallConfig, LogOpensOnlyWhenAskedForAndEndsWhereItWasWritten)
{
    scratch::Dir dir("log");
    InstallConfig engine;
    // Without kOptLog set to true, OpenLog neither opens nor creates the file.
    engine.OpenLog((dir / "Log").c_str());
    EXPECT_FALSE(engine.IsLogOpen());
    EXPECT_FALSE(scratch::Exists(dir / "Log"));

    engine.AddBool(config::kOptLog, true);
    engine.OpenLog((dir / "Log").c_str());
    ASSERT_TRUE(engine.IsLogOpen());
    engine.Log("\t\tInstalling : %s\n", "Tool");
    // Written through at once, so a stop leaves the file as far as it got.
    EXPECT_EQ(scratch::ReadFile(dir / "Log"), "\t\tInstalling : Tool\n");
    engine.CloseLog();
    EXPECT_FALSE(engine.IsLogOpen());
}

TEST(InstallConfig, LookupsConcernTheFirstItemOfALeafName)
{
    InstallConfig engine;
    SetItems(&engine, {Item("/src/a/Tool", "True", 10), Item("/src/b/Tool", "False", 20),
                       Item("/src/Docs", "False", 30)});
    // "Tool" names two items (sizes 10 and 20); the first one wins, and an unknown leaf gives 0.
    EXPECT_EQ(engine.GetFileSize("Tool"), 10);
    EXPECT_EQ(engine.GetFileSize("Docs"), 30);
    EXPECT_EQ(engine.GetFileSize("Missing"), 0);

    // Both marks hit item 0 and the second replaces the first: one kInstallToSystem value, now
    // false. Item 1 is untouched, and marking an unknown leaf is a no-op.
    engine.MarkInstallFile("Tool", true);
    engine.MarkInstallFile("Tool", false);
    BMessage first = ItemAt(engine, 0);
    int32 count = 0;
    type_code type;
    ASSERT_EQ(first.GetInfo(config::kInstallToSystem, &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(first.GetBool(config::kInstallToSystem, true));
    EXPECT_FALSE(ItemAt(engine, 1).HasBool(config::kInstallToSystem));
    engine.MarkInstallFile("Missing", true);
}

TEST(InstallConfig, TypesMatchByTheOptionalString)
{
    InstallConfig engine;
    SetItems(&engine, {Item("/s/Required", "False", 1), Item("/s/Optional", "True", 1),
                       Item("/s/Lower", "false", 1), Item("/s/NoMeta", nullptr, 1, false),
                       Item("/s/NoOption", nullptr, 1)});
    // "Standard" accepts both "True" and "False"; any other type accepts only the exact string
    // "False", so "false" fails. An unknown leaf is false without output.
    EXPECT_TRUE(engine.MatchType("Standard", "Required"));
    EXPECT_TRUE(engine.MatchType("Standard", "Optional"));
    EXPECT_TRUE(engine.MatchType("Minimum", "Required"));
    EXPECT_FALSE(engine.MatchType("Minimum", "Optional"));
    EXPECT_FALSE(engine.MatchType("Minimum", "Lower"));
    EXPECT_TRUE(engine.MatchType("Anything", "Required"));
    EXPECT_FALSE(engine.MatchType("Anything", "Optional"));
    EXPECT_FALSE(engine.MatchType("Standard", "Unknown"));

    // stderr is captured so the two diagnostic lines are compared exactly, in call order.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.MatchType("Standard", "NoMeta"));
    EXPECT_FALSE(engine.MatchType("Standard", "NoOption"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "InstallConfig::MatchType: could not find meta data\n"
              "InstallConfig::MatchType: Could not find option\n");
}

TEST(InstallConfig, PrintToStreamShowsStateThenItems)
{
    InstallConfig engine;
    SetItems(&engine, {Item("/s/Tool", "False", 5)});
    testing::internal::CaptureStderr();
    engine.PrintToStream();
    std::string text = testing::internal::GetCapturedStderr();
    // A fresh engine's state line "Unknown" comes first, before any item is printed.
    EXPECT_EQ(text.rfind("Unknown\n", 0), 0u);
}

TEST(InstallConfig, ProgressCarriesTheStatusTextAndBytesOncePerPercent)
{
    Recorder looper;
    ProgressThread engine;
    engine.Go("install", new BMessenger(&looper), B_NORMAL_PRIORITY);
    // The run is over only when the last message is the thread change. The count is 1 + 101 + the
    // Small text and its percent + 1 thread change = 105.
    while (looper.fMessages.empty() || looper.fMessages.back().what != kThreadChangeMessage)
        looper.WaitAndDispatch(100000);
    // One plain text, 101 percentages (0 to 100), the next text and its one percentage.
    ASSERT_EQ(looper.fMessages.size(), 1u + 101u + 2u + 1u);
    // A plain status carries no byte total, so StatusLineText gives only its text.
    EXPECT_FALSE(looper.fMessages[0].HasInt64(kStatusBytesTotal));
    EXPECT_EQ(StatusLineText(looper.fMessages[0]), "Installing Big...");
    for (size_t i = 1; i <= 101; i++) {
        const BMessage& message = looper.fMessages[i];
        ASSERT_EQ(message.what, kStatusMessage);
        EXPECT_EQ(message.GetString("message"), "Installing Big...");
        EXPECT_EQ(message.GetInt64(kStatusBytesTotal), 1000000);
        // Each progress message comes from the first call to reach its percent. For example i = 43
        // carries 420000 of 1000000, shown as 42%.
        EXPECT_EQ(message.GetInt64(kStatusBytesDone), int64(i - 1) * 10000);
    }
    EXPECT_EQ(StatusLineText(looper.fMessages[43]), "Installing Big... 42%");
    EXPECT_EQ(StatusLineText(looper.fMessages[101]), "Installing Big... 100%");
    EXPECT_EQ(StatusLineText(looper.fMessages[102]), "Installing Small...");
    EXPECT_EQ(StatusLineText(looper.fMessages[103]), "Installing Small... 87%");
}

TEST(InstallConfig, StatusLineTextIgnoresProgressThatMakesNoSense)
{
    BMessage message(kStatusMessage);
    message.AddString("message", "Installing X...");
    message.AddInt64(kStatusBytesDone, 50);
    // A percent is shown only when the total exists and is nonzero. Done above total, as in 50 of
    // 20, is shown as 100%. A message without text gives "".
    EXPECT_EQ(StatusLineText(message), "Installing X...");
    message.AddInt64(kStatusBytesTotal, 0);
    EXPECT_EQ(StatusLineText(message), "Installing X...");
    message.ReplaceInt64(kStatusBytesTotal, 20);
    EXPECT_EQ(StatusLineText(message), "Installing X... 100%");
    EXPECT_EQ(StatusLineText(BMessage(kStatusMessage)), "");
}
