/*
 * Tests that InstallConfig::AutoLaunch asks, item by item, whether to run installed items and
 * starts only those the user accepts. Each AddItem call adds one item message to the install
 * instructions held in fConfig. Every alert goes to a scripted presenter, which fScope installs
 * for the fixture's lifetime, so a test first queues answers or sets a rule, then runs AutoLaunch
 * and reads back the recorded alerts. Launched items are small shell scripts that append their own
 * name to a record file in the scratch folder. They run detached, so WaitForRecord polls that
 * file.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "Scratch.h"
#include "ScriptedAlertPresenter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace
{

class AutoLaunchTest : public ::testing::Test
{
protected:
    // Adds an install item at path; meta fields are added only when given.
    void AddItem(const std::string& path, bool selected, const char* autoLaunch,
                 const char* reason = nullptr, bool withMeta = true)
    {
        // The instructions message is read out, extended and stored back whole. The RemoveName
        // before AddMessage keeps a single kInstallInstructions entry rather than adding one more
        // on every call.
        BMessage instructions;
        fConfig.FindMessage(config::kInstallInstructions, &instructions);
        BMessage item;
        item.AddString(config::kFileName, path.c_str());
        item.AddBool(config::kInstallToSystem, selected);
        // withMeta false leaves out the whole kInstallMeta message, which is the item-without-meta
        // case. A null autoLaunch or reason leaves out only that one field.
        if (withMeta) {
            BMessage meta;
            meta.AddString(config::kDestination, config::kUserSelected);
            if (autoLaunch != nullptr)
                meta.AddString(config::kAutoLaunch, autoLaunch);
            if (reason != nullptr)
                meta.AddString(config::kAutoLaunchReason, reason);
            item.AddMessage(config::kInstallMeta, &meta);
        }
        instructions.AddMessage(config::kInstallFile, &item);
        fConfig.RemoveName(config::kInstallInstructions);
        fConfig.AddMessage(config::kInstallInstructions, &instructions);
    }

    // A program that appends its name to the record file when started.
    std::string MakeProgram(const std::string& name)
    {
        std::string path = fFolder / name;
        EXPECT_TRUE(
            scratch::WriteFile(path, "#!/bin/sh\necho " + name + " >> '" + Record() + "'\n"));
        // Mode 0755 makes the script executable. Without it the launch would fail and the test
        // would see the error alert instead of a record line.
        EXPECT_EQ(chmod(path.c_str(), 0755), 0);
        return path;
    }

    std::string Record() const { return fFolder / "record"; }

    // The launched programs run detached: wait a little for their record.
    std::string WaitForRecord(const std::string& expected) const
    {
        std::string text;
        // 200 tries of 50 ms each gives up after about ten seconds. It then returns the last text
        // read, so the caller's EXPECT_EQ shows what actually arrived.
        for (int attempt = 0; attempt < 200; attempt++) {
            text = scratch::ReadFile(Record());
            if (text == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    }

    ScriptedAlertPresenter fPresenter;
    // fPresenter is declared before fScope, so it is built before the scope installs it and
    // destroyed only after the scope is gone.
    ScopedAlertPresenter fScope{&fPresenter};
    scratch::Dir fFolder{"launch"};
    InstallConfig fConfig;
};

void ExpectQuestion(const RecordedAlert& alert, const std::string& text)
{
    EXPECT_EQ(alert.text, text);
    EXPECT_EQ(alert.title, "");
    // The order is fixed: answer index 0 is "Later" and 1 is "Run". QueueAnswer and the rules in
    // the tests below depend on this.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Later", "Run"}));
    EXPECT_EQ(alert.type, B_INFO_ALERT);
    EXPECT_EQ(alert.width, B_WIDTH_AS_USUAL);
}

} // namespace

TEST_F(AutoLaunchTest, OnlySelectedItemsMarkedExactlyTrueAreOffered)
{
    // None of these is offered. "true" and "Yes" are not exactly "True", the next two have no
    // marker, and the last is marked "True" but not selected. So no alert appears at all.
    AddItem(fFolder / "lower", true, "true");
    AddItem(fFolder / "yes", true, "Yes");
    AddItem(fFolder / "unmarked", true, nullptr);
    AddItem(fFolder / "nometa", true, nullptr, nullptr, false);
    AddItem(fFolder / "unselected", false, "True");

    fConfig.AutoLaunch();
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

TEST_F(AutoLaunchTest, QuestionNamesTheItemAndAddsTheReasonOnItsOwnLine)
{
    AddItem(fFolder / "Editor", true, "True", "Set up your first project now.");
    // An empty reason adds no second line, so the question ends right after "now?".
    AddItem(fFolder / "Viewer", true, "True", "");

    fConfig.AutoLaunch();
    std::vector<RecordedAlert> alerts = fPresenter.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    ExpectQuestion(alerts[0], "Do you wish to run 'Editor' now?\nSet up your first project now.");
    ExpectQuestion(alerts[1], "Do you wish to run 'Viewer' now?");
}

TEST_F(AutoLaunchTest, RunStartsTheItemAndLaterDoesNot)
{
    AddItem(MakeProgram("first"), true, "True");
    AddItem(MakeProgram("second"), true, "True");
    // The first item gets "Later" and the second gets "Run", so the record holds only "second\n".
    fPresenter.QueueAnswer(0);
    fPresenter.QueueAnswer(1);

    fConfig.AutoLaunch();
    EXPECT_EQ(fPresenter.CountAlerts(), 2);
    EXPECT_EQ(WaitForRecord("second\n"), "second\n");
}

TEST_F(AutoLaunchTest, ItemThatIsGoneIsReportedAndTheWalkGoesOn)
{
    AddItem(fFolder / "gone", true, "True");
    AddItem(MakeProgram("next"), true, "True");
    // The rule answers "Run" (1) to the two-button questions and 0, the only button, to the
    // one-button error alert. This lets the walk carry on past the missing item.
    fPresenter.SetRule([](const BAlert& alert) { return alert.CountButtons() == 2 ? 1 : 0; });

    fConfig.AutoLaunch();
    std::vector<RecordedAlert> alerts = fPresenter.Alerts();
    ASSERT_EQ(alerts.size(), 3u);
    ExpectQuestion(alerts[0], "Do you wish to run 'gone' now?");
    EXPECT_EQ(alerts[1].text, "'gone' was unable to be run at this time.");
    EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alerts[1].type, B_STOP_ALERT);
    ExpectQuestion(alerts[2], "Do you wish to run 'next' now?");
    EXPECT_EQ(WaitForRecord("next\n"), "next\n");
}

TEST_F(AutoLaunchTest, ItemInAMissingFolderIsReported)
{
    AddItem(fFolder / "no folder/app", true, "True");
    fPresenter.SetRule([](const BAlert& alert) { return alert.CountButtons() == 2 ? 1 : 0; });

    fConfig.AutoLaunch();
    ASSERT_EQ(fPresenter.CountAlerts(), 2);
    // The report names only the last part of the path, "app", not the missing folder.
    EXPECT_EQ(fPresenter.LastAlert().text, "'app' was unable to be run at this time.");
}
