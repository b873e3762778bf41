/*
 * Checks the GUI scale helpers. They read the factor from GDK_SCALE within bounds, scale lengths,
 * spans and font sizes, report the main screen's frame in unscaled units, and choose a factor from
 * a screen's pixel count and physical size. ScopedScaleVariable sets or clears GDK_SCALE for one
 * block, then puts back whatever was there before.
 */
#include "GuiScale.h"
#include "MainThread.h"
#include "Screen.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Sets GDK_SCALE for a scope.
class ScopedScaleVariable
{
public:
    // A null value removes the variable instead of setting it.
    explicit ScopedScaleVariable(const char* value)
    {
        // Records any previous value before changing it, so the destructor can restore it, or
        // unset the variable if there was none.
        if (const char* old = std::getenv("GDK_SCALE")) {
            fHad = true;
            fOld = old;
        }
        if (value != nullptr)
            setenv("GDK_SCALE", value, 1);
        else
            unsetenv("GDK_SCALE");
    }
    ~ScopedScaleVariable()
    {
        if (fHad)
            setenv("GDK_SCALE", fOld.c_str(), 1);
        else
            unsetenv("GDK_SCALE");
    }

private:
    bool fHad = false;
    std::string fOld;
};

} // namespace

TEST(GuiScale, EnvironmentSetsTheFactorWithinBounds)
{
    {
        ScopedScaleVariable scale("2");
        EXPECT_FLOAT_EQ(DetectGuiScale(), 2);
    }
    {
        ScopedScaleVariable scale("1.5");
        EXPECT_FLOAT_EQ(DetectGuiScale(), 1.5);
    }
    {
        ScopedScaleVariable scale("100");
        // 100 is clamped to the upper bound of 8.
        EXPECT_FLOAT_EQ(DetectGuiScale(), 8);
    }
    {
        ScopedScaleVariable scale("nonsense");
        float detected = DetectGuiScale();
        EXPECT_GE(detected, 0.5f);
        EXPECT_LE(detected, 8.0f);
    }
}

TEST(GuiScale, ScalesLengthsSpansAndFonts)
{
    // The scale is global. It is saved here and set back before the font checks.
    float saved = GuiScale();
    SetGuiScale(1.5);
    EXPECT_EQ(Scaled(10), 15);
    EXPECT_EQ(Scaled(3), 5); // 4.5 rounds up
    // Neighbouring spans meet without gaps or overlaps.
    EXPECT_EQ(ScaledSpan(0, 3) + ScaledSpan(3, 6), Scaled(6));
    EXPECT_EQ(ScaledFontSize(10), 15);
    SetGuiScale(0); // refused: back to 1
    EXPECT_FLOAT_EQ(GuiScale(), 1);
    // Even a tiny size gives a font size of at least 1.
    EXPECT_EQ(ScaledFontSize(0.1f), 1);
    SetGuiScale(saved);
    EXPECT_EQ(GuiFont(true), FL_HELVETICA_BOLD);
    EXPECT_EQ(GuiFont(false), FL_HELVETICA);
}

TEST(FltkScreen, MainScreenReportsTheDisplay)
{
    ASSERT_TRUE(MainThread::Init()) << "run the GUI tests under xvfb-run";
    BScreen screen;
    ASSERT_TRUE(screen.IsValid());
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    // Screen pixels are converted back to unscaled units. The frame's right and bottom edges are
    // inclusive, hence the -1.
    EXPECT_EQ(screen.Frame(), BRect(0, 0, Unscaled(w) - 1, Unscaled(h) - 1));
    EXPECT_NE(screen.ColorSpace(), B_NO_COLOR_SPACE);
}

TEST(GuiScale, ADenseScreenScalesByItsPhysicalSize)
{
    // 3840 pixels over 344 mm is about 284 dots per inch: three times 96, in half steps.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(3840, 344), 3);
    // 2560 over 338 mm (192 dpi): twice.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(2560, 338), 2);
    // An ordinary screen and a roughly reported one stay at 1.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(1920, 508), 1);
    // 508 mm is 20 inches, so the line above is exactly 96 dpi. 400 mm gives about 122 dpi, which
    // still stays at 1.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(1920, 400), 1);
    // Nothing known: 1.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(1920, 0), 1);
    // An unknown pixel count likewise gives 1.
    EXPECT_FLOAT_EQ(ScaleForPhysicalSize(0, 300), 1);
}
