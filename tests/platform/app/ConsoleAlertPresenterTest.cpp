/*
 * Tests ConsoleAlertPresenter, which writes an alert's kind, title, text, buttons and chosen
 * answer to a given stream and returns the answer. The answer comes from a rule if one is set and
 * is button 0 otherwise; an answer outside the buttons prints "none". A stopped context gives -1
 * and prints nothing. Capture gives the presenter a memory stream so the output can be compared as
 * a string.
 */
#include "ConsoleAlertPresenter.h"
#include "StopContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Captures what the presenter prints.
class Capture
{
public:
    // open_memstream keeps fBuffer and fSize current after each flush or close.
    Capture() { fStream = open_memstream(&fBuffer, &fSize); }
    ~Capture()
    {
        // The stream is closed before the buffer is freed, since the buffer stays in use until the
        // close.
        if (fStream != nullptr)
            std::fclose(fStream);
        std::free(fBuffer);
    }
    FILE* Stream() { return fStream; }
    // Flushes first so that fBuffer and fSize include everything written so far.
    std::string Text()
    {
        std::fflush(fStream);
        return std::string(fBuffer, fSize);
    }

private:
    FILE* fStream = nullptr;
    char* fBuffer = nullptr;
    size_t fSize = 0;
};

} // namespace

TEST(ConsoleAlertPresenter, PrintsKindTextButtonsAndAnswer)
{
    Capture capture;
    ConsoleAlertPresenter presenter(capture.Stream());
    presenter.SetRule([](const BAlert&) { return 1; });
    BAlert alert("Disk", "Not enough space.\nFree some.", "Abort", "Continue", nullptr,
                 B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    EXPECT_EQ(presenter.Present(alert, nullptr), 1);
    EXPECT_EQ(capture.Text(), "[warning alert] Disk\n"
                              "Not enough space.\nFree some.\n"
                              "Buttons: [Abort] [Continue]\n"
                              "Answer: Continue\n");
}

TEST(ConsoleAlertPresenter, AnswersTheFirstButtonByDefault)
{
    Capture capture;
    ConsoleAlertPresenter presenter(capture.Stream());
    BAlert alert("", "Done.", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    EXPECT_EQ(presenter.Present(alert, nullptr), 0);
    // With an empty title, the header line ends right after "[info alert]".
    EXPECT_EQ(capture.Text(), "[info alert]\nDone.\nButtons: [OK]\nAnswer: OK\n");
}

TEST(ConsoleAlertPresenter, RuleOutOfRangePrintsNoAnswer)
{
    Capture capture;
    ConsoleAlertPresenter presenter(capture.Stream());
    presenter.SetRule([](const BAlert&) { return 4; });
    BAlert alert("", "x", "OK");
    presenter.Present(alert, nullptr);
    // Index 4 does not exist for a single button, so no label is printed.
    EXPECT_NE(capture.Text().find("Answer: none\n"), std::string::npos);
}

TEST(ConsoleAlertPresenter, StoppedWorkerGetsNoAnswer)
{
    Capture capture;
    ConsoleAlertPresenter presenter(capture.Stream());
    StopContext context;
    context.RequestStop();
    BAlert alert("", "x", "OK");
    // A context whose stop is already requested gives -1 before anything is written.
    EXPECT_EQ(presenter.Present(alert, &context), -1);
    EXPECT_EQ(capture.Text(), "");
}
