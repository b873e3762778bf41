#include "MainThread.h"
#include "Scratch.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// The modification time of path, or -1 when there is nothing.
long long Stamp(const char* path)
{
    struct stat st {
    };
    if (stat(path, &st) != 0)
        return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

} // namespace

TEST(ToolkitOptions, ShowingAWindowWritesNoPreferenceFiles)
{
    if (!MainThread::Init())
        GTEST_SKIP() << "no display";
    const char* system = "/etc/fltk/fltk.org/fltk.prefs";
    long long systemBefore = Stamp(system);

    // Options are read by the widgets as they are shown and focused.
    Fl_Double_Window window(200, 100, "Options");
    Fl_Input input(50, 30, 100, 25, "Text");
    window.end();
    window.show();
    input.take_focus();
    for (int i = 0; i < 10; i++)
        Fl::check();
    EXPECT_TRUE(Fl::option(Fl::OPTION_VISIBLE_FOCUS)); // the toolkit's defaults
    EXPECT_TRUE(Fl::option(Fl::OPTION_DND_TEXT));
    EXPECT_FALSE(Fl::option(Fl::OPTION_ARROW_FOCUS));
    window.hide();
    Fl::check();

    EXPECT_FALSE(scratch::Exists(scratch::Home() + "/.fltk"));
    EXPECT_EQ(Stamp(system), systemBefore);
}
