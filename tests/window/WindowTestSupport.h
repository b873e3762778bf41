// Support for the installer window's tests: packages written into copies of the
// installer stub, a test application that records quit requests, and pumping the GUI's
// main loop until something has happened.
#pragma once

#include "Application.h"
#include "Button.h"
#include "Configuration.h"
#include "GuiEvents.h"
#include "GuiPump.h"
#include "InstallerFixture.h"
#include "InstallerWin.h"
#include "LibAppResource.h"
#include "MainThread.h"
#include "Message.h"
#include "Scratch.h"

#include <FL/Fl_Widget.H>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wintest
{

using guitest::ClickAt;
using guitest::ClickView;
using guitest::CloseBox;
using guitest::PressKey;
using guitest::Pump;
using guitest::Settle;

namespace fs = std::filesystem;

inline std::string StubPath()
{
    return scratch::BuildDir() + "/src/app/velquor";
}

inline BMessage Meta(const char* optional, const char* destination = "User Selected",
                     const char* exists = "Replace")
{
    BMessage meta;
    meta.AddString(config::kOptional, optional);
    meta.AddString(config::kDestination, destination);
    meta.AddString(config::kDestinationExists, exists);
    meta.AddString(config::kLink, "None");
    meta.AddString(config::kLinkExists, "Replace");
    meta.AddString(config::kDeinstallable, "True");
    meta.AddString(config::kAutoLaunch, "False");
    return meta;
}

// Packages are written into copies of the stub as the command-line tests do.
using installers::Package;

// The application the window asks to quit; it stops a running installation as the
// installer's application does and records the request instead of ending.
class TestApp : public BApplication
{
public:
    TestApp() : BApplication("application/x-vnd.Velquor-window-test") {}
    bool QuitRequested() override
    {
        fQuitRequests++;
        if (fWindow != nullptr)
            fWindow->QuitRunning();
        return false;
    }
    InstallerWin* fWindow = nullptr;
    int fQuitRequests = 0;
};

template <class T> T* ViewOf(BWindow* window, const char* name)
{
    return dynamic_cast<T*>(window->FindView(name));
}

// Clicks a button the way the toolkit does, once it takes presses again after a change
// of its label (as a user's next click would come).
inline void Click(BWindow* window, const char* name)
{
    BView* view = window->FindView(name);
    ASSERT_NE(view, nullptr) << name;
    if (auto* button = dynamic_cast<BButton*>(view))
        Pump([&] { return !button->IsHeld(); }, 5);
    view->Widget()->do_callback();
}

// Waits until the button takes presses again.
inline void WaitUntilPressable(BWindow* window, const char* name)
{
    if (auto* button = dynamic_cast<BButton*>(window->FindView(name)))
        Pump([&] { return !button->IsHeld(); }, 5);
}

} // namespace wintest
