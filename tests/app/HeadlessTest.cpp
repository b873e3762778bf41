// The command-line modes on a machine without a display: --list and --unattended never
// open one, so they work where no X server (and, the stub being linked statically, no X
// library) exists.

#include "Configuration.h"
#include "InstallerFixture.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

using namespace installers;

// Sets (or, with a null value, removes) an environment variable for one scope.
class ScopedDisplay
{
public:
    // Records whether DISPLAY was set, and its value, so the destructor can put it back.
    explicit ScopedDisplay(const char* value)
    {
        const char* old = getenv("DISPLAY");
        fHad = old != nullptr;
        if (fHad)
            fOld = old;
        // A null value unsets DISPLAY for the scope.
        if (value != nullptr)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
    }
    ~ScopedDisplay()
    {
        // Restores DISPLAY's value, or unsets it if it had none.
        if (fHad)
            setenv("DISPLAY", fOld.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool fHad = false;
    std::string fOld;
};

} // namespace

TEST(Headless, ListAndUnattendedNeverOpenADisplay)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    scratch::Dir sources("headless-sources");
    scratch::Dir work("headless-work");
    scratch::WriteFile(sources / "Tool", "#!/bin/sh\necho tool\n");
    Package package(work.Path());
    package.AddItem(sources / "Tool", Meta("False", "User Selected"));
    const std::string installer = package.Build();

    // No display at all, then one named that nobody serves: contacting it would fail.
    for (const char* display : {static_cast<const char*>(nullptr), ":97"}) {
        SCOPED_TRACE(display == nullptr ? "DISPLAY unset" : display);
        ScopedDisplay scoped(display);
        Outcome list = RunProgram({installer, "--list"});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_NE(list.out.find("Tool"), std::string::npos) << list.out;
        // Neither mode may mention a display on stderr.
        EXPECT_EQ(list.err.find("display"), std::string::npos) << list.err;

        // Each pass installs into a fresh destination.
        scratch::Dir destination("headless-destination");
        Outcome install =
            RunProgram({installer, "--unattended", "--destination", destination.Path()});
        EXPECT_EQ(install.status, 0) << install.err;
        EXPECT_TRUE(fs::exists(destination / "Sample/Tool"));
        EXPECT_EQ(install.err.find("display"), std::string::npos) << install.err;
    }
}

TEST(Headless, HelpOptionWithoutItsFileIsToldBeforeTheMissingDisplay)
{
    if (scratch::BuildDir().empty())
        GTEST_SKIP() << "run under CTest, which names the build folder";
    // DISPLAY stays unset for every run in this test.
    ScopedDisplay scoped(nullptr);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{StubPath(), "-help"},
          std::vector<std::string>{StubPath(), "-help", "a", "b"}}) {
        Outcome outcome = RunProgram(arguments);
        EXPECT_EQ(outcome.status, 6);
        // A result of 0 from rfind at position 0 means stderr begins with this message.
        EXPECT_EQ(outcome.err.rfind("Help file requred\n", 0), 0u) << outcome.err;
        // The missing display is still reported, after the message about the help file.
        EXPECT_NE(outcome.err.find("no display"), std::string::npos) << outcome.err;
    }
}

TEST(Headless, WindowWithoutFontsEndsAsWithoutADisplayNamingFontconfig)
{
    if (scratch::BuildDir().empty() || getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs CTest's build folder and a display";
    scratch::Dir fonts("no-fonts");
    // The only font folder this fontconfig file names does not exist, so no fonts are found.
    ASSERT_TRUE(scratch::WriteFile(fonts / "fonts.conf",
                                   "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts / "none" +
                                       "</dir><cachedir>" + fonts / "cache" +
                                       "</cachedir></fontconfig>\n"));
    const char* saved = getenv("FONTCONFIG_FILE");
    // The old value is copied out first, because the pointer getenv returned may not stay valid
    // after setenv.
    const std::string before = saved != nullptr ? saved : "";
    setenv("FONTCONFIG_FILE", (fonts / "fonts.conf").c_str(), 1);
    Outcome outcome = RunProgram({StubPath()});
    // The old FONTCONFIG_FILE is restored right after the run, before any check.
    if (saved != nullptr)
        setenv("FONTCONFIG_FILE", before.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    // Status 6 is the exit status that the previous test shows for the missing display.
    EXPECT_EQ(outcome.status, 6) << outcome.err;
    EXPECT_NE(outcome.err.find("no usable fonts: fontconfig finds none"), std::string::npos)
        << outcome.err;
}
