// A window to put widgets in, for the widget tests (needs the display).
#pragma once

#include "MainThread.h"
#include "Window.h"

#include <gtest/gtest.h>

namespace widgettest
{

inline void Settle()
{
    for (int i = 0; i < 3; i++) {
        MainThread::Drain();
        MainThread::Wait(0.01);
    }
    MainThread::Drain();
}

// A window that records the messages its views post.
class RecordingWindow : public BWindow
{
public:
    RecordingWindow()
        : BWindow(BRect(0, 0, 300, 200), "widgets", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
    {
    }
    void MessageReceived(BMessage* message) override { fReceived.push_back(*message); }
    std::vector<BMessage> fReceived;
};

} // namespace widgettest

#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        if (!MainThread::Init())                                                                   \
            GTEST_SKIP() << "no display";                                                          \
    } while (false)
