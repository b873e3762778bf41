/*
 * Drives LibError, LibWarning and LibInfo through a ScriptedAlertPresenter that is installed for
 * the test's scope. The checks cover the recorded title, text, buttons, kind and width, formatting
 * with long and percent-bearing arguments, and that each call blocks until its alert is dismissed.
 */
#include "LibAlert.h"

#include "AlertPresenter.h"
#include "ScriptedAlertPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(LibAlert, ErrorIsAStopAlertWithOneOkButton)
{
    ScriptedAlertPresenter presenter;
    // The scripted presenter receives the alerts only while this scope object lives.
    ScopedAlertPresenter scope(&presenter);
    LibError("Could not open %s.", "Log");
    RecordedAlert alert = presenter.LastAlert();
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.text, "Could not open Log.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(alert.shortcuts, (std::vector<char>{'O'}));
    EXPECT_EQ(alert.type, B_STOP_ALERT);
    EXPECT_EQ(alert.width, B_WIDTH_AS_USUAL);
}

TEST(LibAlert, WarningAndInfoUseTheirKinds)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    LibWarning("%d items", 3);
    LibInfo("plain");
    std::vector<RecordedAlert> alerts = presenter.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].type, B_WARNING_ALERT);
    EXPECT_EQ(alerts[0].text, "3 items");
    EXPECT_EQ(alerts[1].type, B_INFO_ALERT);
    EXPECT_EQ(alerts[1].text, "plain");
}

TEST(LibAlert, LongTextsAreShownWhole)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    std::string name(2000, 'x');
    // A 2000-character argument must arrive whole, so the text is not cut to a fixed buffer.
    LibError("Missing: %s!", name.c_str());
    EXPECT_EQ(presenter.LastAlert().text, "Missing: " + name + "!");
}

TEST(LibAlert, PercentSignsInArgumentsStayLiteral)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    // The argument is substituted once and is not read again as a format, so its "%s" stays
    // literal.
    LibInfo("%s", "100% %s done");
    EXPECT_EQ(presenter.LastAlert().text, "100% %s done");
}

TEST(LibAlert, ReturnsOnlyAfterTheAlertIsDismissed)
{
    ScriptedAlertPresenter presenter;
    ScopedAlertPresenter scope(&presenter);
    // While holding, the presenter keeps the alert open until Release, so the calling thread stays
    // inside LibInfo.
    presenter.SetHolding(true);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        LibInfo("wait");
        returned = true;
    });
    // Waiting for the alert to be recorded first means that the check below sees the call still
    // blocked, not merely not yet started.
    ASSERT_TRUE(presenter.WaitForAlerts(1));
    EXPECT_FALSE(returned.load());
    presenter.Release();
    caller.join();
    EXPECT_TRUE(returned.load());
}
