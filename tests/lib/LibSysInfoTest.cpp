/*
 * Checks LibSysInfo, which turns a system_info record, a screen frame and a colour space into
 * names, rounded clock and memory figures and a one-line description. Most tests build the object
 * straight from a record made by MakeInfo. The others let the default constructor gather the
 * machine itself: FakeMachine points it at a scratch folder of proc files, and FakeScreen installs
 * a screen provider. Both fakes change process-wide settings in their constructors and undo them
 * in their destructors, so a LibSysInfo that should see them must be built while the fake is
 * alive.
 */
#include "LibSysInfo.h"
#include "Scratch.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Sets only the fields these tests read, with the platform fixed at the AT clone value and fixed
// build date and time strings. The processor type is cast to cpu_types so a test can pass values
// that no enumerator names, such as 0x7777.
system_info MakeInfo(int32 count, int32 cpuType, int64 cpuHz, int64 busHz, int64 pages)
{
    system_info info;
    info.cpu_count = count;
    info.cpu_type = cpu_types(cpuType);
    info.cpu_clock_speed = cpuHz;
    info.bus_clock_speed = busHz;
    info.max_pages = pages;
    info.platform_type = B_AT_CLONE_PLATFORM;
    strcpy(info.kernel_build_date, "Jan 11 2024");
    strcpy(info.kernel_build_time, "04:09:03");
    return info;
}

// Copies the text into a std::string before the LibString goes out of scope, so tests can compare
// it with EXPECT_EQ.
std::string DescriptionOf(const LibSysInfo& sysInfo)
{
    LibString text;
    sysInfo.Description(text);
    return text.String();
}

// A default-built rectangle that the tests expect to read as a 0 by 0 screen.
const BRect kNoScreen;

// A fake machine below a scratch folder, read while the object lives.
class FakeMachine
{
public:
    // Writes one cpuinfo block per processor, each ended by a blank line, a meminfo total in kB
    // and a kernel version line, then points system info gathering at the folder. An empty vendor
    // leaves the vendor_id line out altogether. Family 6, model 5 and stepping 2 are expected to
    // come back as revision 0x652.
    FakeMachine(const std::string& vendor, int processors, const char* megahertz,
                const char* memTotal)
    {
        std::string cpuinfo;
        for (int i = 0; i < processors; i++) {
            cpuinfo += "processor\t: " + std::to_string(i) + "\n";
            if (!vendor.empty())
                cpuinfo += "vendor_id\t: " + vendor + "\n";
            cpuinfo += "cpu family\t: 6\nmodel\t\t: 5\nstepping\t: 2\n";
            cpuinfo += std::string("cpu MHz\t\t: ") + megahertz + "\n\n";
        }
        scratch::WriteFile(fRoot / "proc/cpuinfo", cpuinfo);
        scratch::WriteFile(fRoot / "proc/meminfo", std::string("MemTotal: ") + memTotal + " kB\n");
        scratch::WriteFile(fRoot / "proc/sys/kernel/version",
                           "#1 SMP Thu Jan 11 04:09:03 UTC 2024");
        set_system_info_root(fRoot.Path());
    }
    // Sets the root back to empty when the fake goes out of scope, which the tests that read the
    // live machine rely on.
    ~FakeMachine() { set_system_info_root(""); }

private:
    // Built before the constructor body runs, so the folder exists for the writes there.
    scratch::Dir fRoot{"machine"};
};

// Installs a screen provider for the duration of a test.
class FakeScreen
{
public:
    FakeScreen(BRect frame, color_space space)
    {
        // The provider captures frame and space by value, reports them for any screen id and
        // always returns true.
        BScreen::SetProvider([frame, space](screen_id, screen_facts* facts) {
            facts->frame = frame;
            facts->space = space;
            return true;
        });
    }
    // Clearing the provider lets later tests see no display, as
    // WithoutDisplayScreenIsZeroByZeroNoColor expects.
    ~FakeScreen() { BScreen::SetProvider(nullptr); }
};

} // namespace

TEST(LibSysInfo, DescriptionHasTheDocumentedForm)
{
    // The description is platform name, then count, dash, processor name, then CPU and bus MHz,
    // then memory. Here 32768 pages of 4096 bytes give 128 MB, and 400000000 and 100000000 Hz give
    // the 400/100 pair.
    LibSysInfo sysInfo(MakeInfo(1, B_CPU_INTEL_PENTIUM_II, 400000000, 100000000, 32768), kNoScreen,
                       B_NO_COLOR_SPACE);
    EXPECT_EQ(DescriptionOf(sysInfo), "AT Clone (1-Intel Pentium II@400/100MHz) 128MB RAM");
}

TEST(LibSysInfo, UnknownProcessorReadsUnknownInDescription)
{
    // 0x7777 matches no processor name, so both the description and ProcessorName read Unknown,
    // and 131072 pages give 512 MB.
    LibSysInfo sysInfo(MakeInfo(2, 0x7777, 1000000000, 133000000, 131072), kNoScreen,
                       B_NO_COLOR_SPACE);
    EXPECT_EQ(DescriptionOf(sysInfo), "AT Clone (2-Unknown@1000/133MHz) 512MB RAM");
    EXPECT_STREQ(sysInfo.ProcessorName().String(), "Unknown");
}

TEST(LibSysInfo, EveryProcessorValueHasItsName)
{
    // Each processor value that has a name. The values between the listed ones, such as 6 to 12
    // and 0x1001 to 0x1050, have none.
    const struct {
        int32 value;
        const char* name;
    } rows[] = {{1, "601"},
                {2, "603"},
                {3, "603e"},
                {4, "604"},
                {5, "604e"},
                {13, "686"},
                {14, "AMD 29K"},
                {15, "x86"},
                {16, "MC6502"},
                {17, "Z80"},
                {18, "Alpha"},
                {19, "Mips"},
                {20, "Hppa"},
                {21, "M68K"},
                {22, "Arm"},
                {23, "SH"},
                {24, "Sparc"},
                {0x1000, "Intel x86"},
                {0x1051, "Intel Pentium"},
                {0x1052, "Intel Pentium 75"},
                {0x1053, "Intel Pentium 486"},
                {0x1054, "Intel Pentium MMX"},
                {0x1059, "Intel Pentium 75-486"},
                {0x1061, "Intel Pentium Pro"},
                {0x1063, "Intel Pentium II"},
                {0x1065, "Intel Pentium II m5"},
                {0x1100, "AMD x86"},
                {0x1150, "AMD K5 m0"},
                {0x1151, "AMD K5 m1"},
                {0x1152, "AMD K5 m2"},
                {0x1153, "AMD K5 m3"},
                {0x1156, "AMD K6 m6"},
                {0x1157, "AMD K6 m7"},
                {0x1158, "AMD K6 m8"},
                {0x1159, "AMD K6 m9"},
                {0x1200, "Cyrix x86"},
                {0x1254, "Cyrix GXm"},
                {0x1260, "Cyrix 6 x86MX"}};
    for (const auto& row : rows) {
        LibSysInfo sysInfo(MakeInfo(1, row.value, 0, 0, 0), kNoScreen, B_NO_COLOR_SPACE);
        EXPECT_STREQ(sysInfo.ProcessorName().String(), row.name) << row.value;
    }
    // Gaps, neighbours of named values and both extremes must all fall back to Unknown through the
    // static lookup.
    for (int32 value : {0, 6, 12, 25, 0x1001, 0x1050, 0x1062, 0x1101, 0x1201, -1, INT32_MAX})
        EXPECT_STREQ(LibSysInfo::ProcessorNameOf(value), "Unknown") << value;
}

TEST(LibSysInfo, EveryPlatformValueHasItsName)
{
    const char* names[] = {"BeBox", "Mac",    "AT Clone", "Eniac",          "Apple II",
                           "Cray",  "Lisa",   "TI 994A",  "Timex Sinclair", "Orac 1",
                           "Hal",   "BeSM 6", "MK 61"};
    // Platform values 0 to 12 index the names in order. Values on either side of that range, down
    // to INT32_MIN, read Unknown.
    for (int32 value = 0; value < 13; value++) {
        system_info info = MakeInfo(1, 0, 0, 0, 0);
        info.platform_type = platform_types(value);
        LibSysInfo sysInfo(info, kNoScreen, B_NO_COLOR_SPACE);
        EXPECT_STREQ(sysInfo.PlatformName().String(), names[value]) << value;
    }
    for (int32 value : {-1, 13, 100, INT32_MIN})
        EXPECT_STREQ(LibSysInfo::PlatformNameOf(value), "Unknown") << value;
}

TEST(LibSysInfo, EveryColourSpaceHasItsDepthName)
{
    // Only the eight spaces named here have a depth name. Other valid spaces such as B_RGBA32 and
    // B_YUV422, and the unnamed value 6, read Unknown. ColorSpace must still return the space it
    // was given, named or not.
    const struct {
        color_space space;
        const char* name;
    } rows[] = {
        {B_NO_COLOR_SPACE, "No color"}, {B_GRAY1, "1 bit gray"},     {B_GRAY8, "8 bit gray"},
        {B_RGB24, "24 bit color"},      {B_CMAP8, "8 bit color"},    {B_RGB16, "16 bit color"},
        {B_RGB32, "32 bit color"},      {B_RGB15, "15 bit color"},   {B_RGBA32, "Unknown"},
        {B_RGB32_BIG, "Unknown"},       {color_space(6), "Unknown"}, {B_YUV422, "Unknown"}};
    for (const auto& row : rows) {
        LibSysInfo sysInfo(MakeInfo(1, 0, 0, 0, 0), kNoScreen, row.space);
        EXPECT_STREQ(sysInfo.ScreenDepthStr(), row.name) << int(row.space);
        EXPECT_EQ(sysInfo.ColorSpace(), row.space);
    }
}

TEST(LibSysInfo, ScreenDepthTextIsOneSharedBuffer)
{
    // ScreenDepthStr hands every object the same pointer, holding the text of the latest call. The
    // gray text is therefore replaced by the colour call, and a caller must copy the text before
    // asking another object.
    LibSysInfo gray(MakeInfo(1, 0, 0, 0, 0), kNoScreen, B_GRAY8);
    LibSysInfo colour(MakeInfo(1, 0, 0, 0, 0), kNoScreen, B_RGB32);
    const char* first = gray.ScreenDepthStr();
    const char* second = colour.ScreenDepthStr();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "32 bit color");
}

TEST(LibSysInfo, ClocksRoundUpOnlyAboveOneHalf)
{
    // Hz become MHz rounded to nearest, with an exact half going down. 399500000 is 399.5 and
    // gives 399, while one hertz more gives 400. A negative input gives 0, and values beyond int32
    // clamp to INT32_MAX.
    EXPECT_EQ(LibSysInfo::ClockMHz(399500000), 399);
    EXPECT_EQ(LibSysInfo::ClockMHz(399500001), 400);
    EXPECT_EQ(LibSysInfo::ClockMHz(399600000), 400);
    EXPECT_EQ(LibSysInfo::ClockMHz(399499999), 399);
    EXPECT_EQ(LibSysInfo::ClockMHz(400000000), 400);
    EXPECT_EQ(LibSysInfo::ClockMHz(0), 0);
    EXPECT_EQ(LibSysInfo::ClockMHz(-5), 0);
    EXPECT_EQ(LibSysInfo::ClockMHz(INT64_MAX), INT32_MAX);
    // 66666667 Hz is about 66.67 MHz, so the bus clock rounds to 67.
    LibSysInfo sysInfo(MakeInfo(1, 0, 399600000, 66666667, 0), kNoScreen, B_NO_COLOR_SPACE);
    EXPECT_EQ(sysInfo.ProcessorClock(), 400);
    EXPECT_EQ(sysInfo.BusClock(), 67);
}

TEST(LibSysInfo, MemoryIsWholeMegabytesOfPages)
{
    // With 4096-byte pages, megabytes are pages divided by 256, rounded down. So 98304 / 256 =
    // 384, 255 gives 0, 257 gives 1 and 4194304 gives 16384.
    EXPECT_EQ(LibSysInfo::MemoryMB(98304), 384);
    EXPECT_EQ(LibSysInfo::MemoryMB(255), 0);
    EXPECT_EQ(LibSysInfo::MemoryMB(257), 1);
    // Machines beyond 2 GB must not wrap around.
    EXPECT_EQ(LibSysInfo::MemoryMB(4194304), 16384);
    // INT64_MAX clamps to INT32_MAX, and a negative count gives 0.
    EXPECT_EQ(LibSysInfo::MemoryMB(INT64_MAX), INT32_MAX);
    EXPECT_EQ(LibSysInfo::MemoryMB(-1), 0);
    LibSysInfo sysInfo(MakeInfo(1, 0, 0, 0, 98304), kNoScreen, B_NO_COLOR_SPACE);
    EXPECT_EQ(sysInfo.Memory(), 384);
}

TEST(LibSysInfo, ScreenSizeCountsBothEdges)
{
    // Width and height count both edges, right minus left plus one: 1919 - 0 + 1 = 1920.
    LibSysInfo full(MakeInfo(1, 0, 0, 0, 0), BRect(0, 0, 1919, 1079), B_RGB32);
    EXPECT_EQ(full.ScreenWidth(), 1920);
    EXPECT_EQ(full.ScreenHeight(), 1080);
    // Fractional sizes round up: 799.25 + 1 = 800.25 gives 801, and 599.5 + 1 = 600.5 gives 601.
    LibSysInfo fractional(MakeInfo(1, 0, 0, 0, 0), BRect(0, 0, 799.25f, 599.5f), B_RGB32);
    EXPECT_EQ(fractional.ScreenWidth(), 801);
    EXPECT_EQ(fractional.ScreenHeight(), 601);
    LibSysInfo none(MakeInfo(1, 0, 0, 0, 0), kNoScreen, B_NO_COLOR_SPACE);
    EXPECT_EQ(none.ScreenWidth(), 0);
    EXPECT_EQ(none.ScreenHeight(), 0);
    // A frame whose right and bottom lie before its left and top reads as 0 by 0 rather than as a
    // negative size.
    LibSysInfo inverted(MakeInfo(1, 0, 0, 0, 0), BRect(100, 100, 0, 0), B_RGB32);
    EXPECT_EQ(inverted.ScreenWidth(), 0);
    EXPECT_EQ(inverted.ScreenHeight(), 0);
}

TEST(LibSysInfo, KernelBuildJoinsDateAndTime)
{
    LibSysInfo sysInfo(MakeInfo(1, 0, 0, 0, 0), kNoScreen, B_NO_COLOR_SPACE);
    EXPECT_STREQ(sysInfo.KernelBuild().String(), "Jan 11 2024, 04:09:03");
    system_info unterminated = MakeInfo(1, 0, 0, 0, 0);
    // Both fields are filled to the brim with no terminator. The expected text takes exactly
    // B_OS_NAME_LENGTH characters of each, so such a field is read only up to that length.
    memset(unterminated.kernel_build_date, 'd', sizeof(unterminated.kernel_build_date));
    memset(unterminated.kernel_build_time, 't', sizeof(unterminated.kernel_build_time));
    LibSysInfo filled(unterminated, kNoScreen, B_NO_COLOR_SPACE);
    EXPECT_EQ(std::string(filled.KernelBuild().String()),
              std::string(B_OS_NAME_LENGTH, 'd') + ", " + std::string(B_OS_NAME_LENGTH, 't'));
}

TEST(LibSysInfo, AssignmentCopiesEveryMember)
{
    // 6170903 pages / 256 = 24105.09, read as 24105 MB, and 2596124000 Hz is 2596.124 MHz, read as
    // 2596. The revision is set apart because MakeInfo leaves it alone.
    system_info info = MakeInfo(4, B_CPU_AMD_X86, 2596124000, 100000000, 6170903);
    info.cpu_revision = 0xB00F21;
    LibSysInfo source(info, BRect(0, 0, 1279, 1023), B_RGB16);
    // The target starts with other values in every checked member, so each check shows a member
    // that was copied.
    LibSysInfo target(MakeInfo(1, 0, 0, 0, 0), kNoScreen, B_NO_COLOR_SPACE);
    target = source;
    EXPECT_EQ(DescriptionOf(target), "AT Clone (4-AMD x86@2596/100MHz) 24105MB RAM");
    EXPECT_EQ(target.ProcessorRevision(), 0xB00F21);
    EXPECT_EQ(target.ScreenWidth(), 1280);
    EXPECT_EQ(target.ScreenHeight(), 1024);
    EXPECT_EQ(target.ColorSpace(), B_RGB16);
    EXPECT_STREQ(target.KernelBuild().String(), "Jan 11 2024, 04:09:03");

    // Assigning an object to itself through a reference must leave it unchanged.
    LibSysInfo& alias = target;
    target = alias;
    EXPECT_EQ(DescriptionOf(target), "AT Clone (4-AMD x86@2596/100MHz) 24105MB RAM");
    EXPECT_STREQ(target.PlatformName().String(), "AT Clone");
}

TEST(LibSysInfo, GathersIntelMachineFromItsFiles)
{
    // GenuineIntel gives the generic Intel x86 name, and 399.600 MHz rounds to 400. The fake files
    // give no bus clock, so it reads 0, and MemTotal 131072 kB is 128 MB. The version line is
    // parsed into the same date, comma, time form as a record's build fields.
    FakeMachine machine("GenuineIntel", 1, "399.600", "131072");
    LibSysInfo sysInfo;
    EXPECT_EQ(DescriptionOf(sysInfo), "AT Clone (1-Intel x86@400/0MHz) 128MB RAM");
    EXPECT_EQ(sysInfo.ProcessorRevision(), 0x652);
    EXPECT_STREQ(sysInfo.KernelBuild().String(), "Jan 11 2024, 04:09:03");
}

TEST(LibSysInfo, GathersAmdAndUnknownVendorsFromTheirFiles)
{
    {
        // Known vendor strings map to the Intel, AMD and Cyrix x86 names. An unknown vendor gives
        // plain x86, and no vendor line gives Unknown. 3600.4 gives 3600 and 1000.5 gives 1000, an
        // exact half going down as in ClockMHz. kB totals divide by 1024, so 393216 is 384 MB.
        FakeMachine machine("AuthenticAMD", 8, "3600.4", "393216");
        EXPECT_EQ(DescriptionOf(LibSysInfo()), "AT Clone (8-AMD x86@3600/0MHz) 384MB RAM");
    }
    {
        FakeMachine machine("CyrixInstead", 1, "233", "65536");
        EXPECT_EQ(DescriptionOf(LibSysInfo()), "AT Clone (1-Cyrix x86@233/0MHz) 64MB RAM");
    }
    {
        FakeMachine machine("VortexSoC", 2, "1000", "524288");
        EXPECT_EQ(DescriptionOf(LibSysInfo()), "AT Clone (2-x86@1000/0MHz) 512MB RAM");
    }
    {
        FakeMachine machine("", 2, "1000.5", "524288");
        EXPECT_EQ(DescriptionOf(LibSysInfo()), "AT Clone (2-Unknown@1000/0MHz) 512MB RAM");
    }
}

TEST(LibSysInfo, WithoutDisplayScreenIsZeroByZeroNoColor)
{
    // With no screen provider installed, the default constructor finds no display.
    LibSysInfo sysInfo;
    EXPECT_EQ(sysInfo.ScreenWidth(), 0);
    EXPECT_EQ(sysInfo.ScreenHeight(), 0);
    EXPECT_EQ(sysInfo.ColorSpace(), B_NO_COLOR_SPACE);
    EXPECT_STREQ(sysInfo.ScreenDepthStr(), "No color");
}

TEST(LibSysInfo, ScreenFactsComeFromTheInstalledProvider)
{
    // A 1023 by 767 frame counts both edges, giving 1024 by 768.
    FakeScreen screen(BRect(0, 0, 1023, 767), B_RGB15);
    LibSysInfo sysInfo;
    EXPECT_EQ(sysInfo.ScreenWidth(), 1024);
    EXPECT_EQ(sysInfo.ScreenHeight(), 768);
    EXPECT_STREQ(sysInfo.ScreenDepthStr(), "15 bit color");
}

TEST(LibSysInfo, PrintToStreamWritesTwoLines)
{
    FakeMachine machine("GenuineIntel", 2, "2000", "1048576");
    FakeScreen screen(BRect(0, 0, 639, 479), B_CMAP8);
    LibSysInfo sysInfo;
    // PrintToStream writes to stderr: the description line, then the depth name with width x
    // height. Here 1048576 kB is 1024 MB.
    testing::internal::CaptureStderr();
    sysInfo.PrintToStream();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "AT Clone (2-Intel x86@2000/0MHz) 1024MB RAM\n8 bit color, 640x480\n");
}

TEST(LibSysInfo, LiveMachineFiguresAreSane)
{
    // Reads the real machine, so most figures are only range-checked. Memory must match
    // get_system_info's page count by the same 4096-byte arithmetic, and the platform is expected
    // to be the AT clone.
    LibSysInfo sysInfo;
    system_info info;
    ASSERT_EQ(get_system_info(&info), B_OK);
    EXPECT_GE(sysInfo.ProcessorCount(), 1);
    EXPECT_GT(sysInfo.Memory(), 0);
    EXPECT_EQ(sysInfo.Memory(), int32(info.max_pages * 4096 / 1048576));
    EXPECT_STREQ(sysInfo.PlatformName().String(), "AT Clone");
    EXPECT_GE(sysInfo.ProcessorClock(), 0);
    EXPECT_LT(sysInfo.ProcessorClock(), 100000);
    EXPECT_GE(sysInfo.BusClock(), 0);
    LibString text;
    sysInfo.Description(text);
    // rfind from position 0 checks that the text starts with the platform prefix.
    EXPECT_EQ(std::string(text.String()).rfind("AT Clone (", 0), 0u);
    EXPECT_NE(std::string(text.String()).find("MB RAM"), std::string::npos);
}
