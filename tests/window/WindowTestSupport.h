// Support for the installer window's tests: packages written into copies of the
// installer stub, a test application that records quit requests, and pumping the GUI's
// main loop until something has happened.
#pragma once

#include "Application.h"
#include "Button.h"
#include "Configuration.h"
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

namespace fs = std::filesystem;

inline std::string StubPath()
{
    return scratch::BuildDir() + "/src/app/velquor";
}

// Runs the main loop until done() holds; false after the timeout (seconds).
inline bool Pump(const std::function<bool()>& done, double seconds = 30)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MainThread::Drain();
        MainThread::Wait(0.01);
        MainThread::Drain();
    }
    return true;
}

// Lets queued messages be handled.
inline void Settle()
{
    for (int i = 0; i < 5; i++) {
        MainThread::Drain();
        MainThread::Wait(0.01);
    }
    MainThread::Drain();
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

// A package written into a copy of the stub; items are (source, meta or none).
class Package
{
public:
    explicit Package(const std::string& folder) : fFolder(folder)
    {
        fConfig.AddString(config::kAppName, "Sample");
        fConfig.AddString(config::kVersion, "1.0");
        fConfig.AddString(config::kReleaseDate, "1/2/2026");
        fConfig.AddString(config::kCompany, "Sample Co");
        fConfig.AddString(config::kSupportEmail, "help@sample.example");
        fConfig.AddString(config::kLicense, "Use it well.");
        fConfig.AddBool(config::kOptLog, true);
        fConfig.AddString(config::kOptCreatedFolder, "Sample");
    }

    void AddItem(const std::string& source, int32 size, const BMessage* meta,
                 bool withArchive = true)
    {
        BMessage item;
        item.AddString(config::kFileName, source.c_str());
        item.AddInt32(config::kFileSize, size);
        if (meta != nullptr)
            item.AddMessage(config::kInstallMeta, meta);
        fItems.push_back(item);
        fSources.push_back(withArchive ? source : std::string());
    }

    BMessage& Config() { return fConfig; }

    std::string Build(const std::string& name = "SampleInstaller")
    {
        std::string installer = fFolder + "/" + name;
        fs::copy_file(StubPath(), installer, fs::copy_options::overwrite_existing);
        BMessage instructions;
        for (const auto& item : fItems)
            instructions.AddMessage(config::kInstallFile, &item);
        BMessage config = fConfig;
        config.AddMessage(config::kInstallInstructions, &instructions);
        LibAppResource resources(installer.c_str(), B_READ_WRITE);
        std::vector<uint8> bytes = config.Flatten();
        resources.AddResource(config::kConfigResourceType, config::kConfigResourceId, bytes.data(),
                              bytes.size(), config::kConfigResourceName);
        std::string deinstaller = fFolder + "/Unvelquor";
        fs::copy_file("/bin/true", deinstaller, fs::copy_options::overwrite_existing);
        EXPECT_TRUE(resources.AddEntry(deinstaller.c_str(), config::kDeinstallerResourceId,
                                       config::kDeinstallerResourceName));
        for (size_t index = 0; index < fSources.size(); index++) {
            if (fSources[index].empty())
                continue;
            std::string leaf = fs::path(fSources[index]).filename();
            EXPECT_TRUE(resources.AddEntry(fSources[index].c_str(),
                                           config::kItemResourceBase + int32(index), leaf.c_str()));
        }
        EXPECT_EQ(resources.Sync(), B_OK);
        return installer;
    }

private:
    std::string fFolder;
    BMessage fConfig;
    std::vector<BMessage> fItems;
    std::vector<std::string> fSources;
};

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

// Clicks a button the way the toolkit does.
inline void Click(BWindow* window, const char* name)
{
    BView* view = window->FindView(name);
    ASSERT_NE(view, nullptr) << name;
    view->Widget()->do_callback();
}

} // namespace wintest
