/*
 * Gathers processor, platform, memory, kernel-build and main-screen details into one value,
 * turning raw numbers into names and units once, at construction. The default constructor queries
 * the system and the screen, then assigns from the constructor that takes those values, so both
 * paths share the same conversions. Names come from constant tables, with "Unknown" for unlisted
 * values. Clocks become rounded MHz, pages become megabytes and frames become pixel counts, each
 * clamped to int32. ScreenDepthStr formats into one shared buffer guarded by a mutex.
 */
#include "LibSysInfo.h"

#include "Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

namespace
{

struct NameEntry {
    int32 value;
    const char* name;
};

constexpr NameEntry kProcessorNames[] = {
    {B_CPU_PPC_601, "601"},
    {B_CPU_PPC_603, "603"},
    {B_CPU_PPC_603e, "603e"},
    {B_CPU_PPC_604, "604"},
    {B_CPU_PPC_604e, "604e"},
    {B_CPU_PPC_686, "686"},
    {B_CPU_AMD_29K, "AMD 29K"},
    {B_CPU_X86, "x86"},
    {B_CPU_MC6502, "MC6502"},
    {B_CPU_Z80, "Z80"},
    {B_CPU_ALPHA, "Alpha"},
    {B_CPU_MIPS, "Mips"},
    {B_CPU_HPPA, "Hppa"},
    {B_CPU_M68K, "M68K"},
    {B_CPU_ARM, "Arm"},
    {B_CPU_SH, "SH"},
    {B_CPU_SPARC, "Sparc"},
    {B_CPU_INTEL_X86, "Intel x86"},
    {B_CPU_INTEL_PENTIUM, "Intel Pentium"},
    {B_CPU_INTEL_PENTIUM75, "Intel Pentium 75"},
    {B_CPU_INTEL_PENTIUM_486_OVERDRIVE, "Intel Pentium 486"},
    {B_CPU_INTEL_PENTIUM_MMX, "Intel Pentium MMX"},
    {B_CPU_INTEL_PENTIUM75_486_OVERDRIVE, "Intel Pentium 75-486"},
    {B_CPU_INTEL_PENTIUM_PRO, "Intel Pentium Pro"},
    {B_CPU_INTEL_PENTIUM_II, "Intel Pentium II"},
    {B_CPU_INTEL_PENTIUM_II_MODEL_5, "Intel Pentium II m5"},
    {B_CPU_AMD_X86, "AMD x86"},
    {B_CPU_AMD_K5_MODEL0, "AMD K5 m0"},
    {B_CPU_AMD_K5_MODEL1, "AMD K5 m1"},
    {B_CPU_AMD_K5_MODEL2, "AMD K5 m2"},
    {B_CPU_AMD_K5_MODEL3, "AMD K5 m3"},
    {B_CPU_AMD_K6_MODEL6, "AMD K6 m6"},
    {B_CPU_AMD_K6_MODEL7, "AMD K6 m7"},
    {B_CPU_AMD_K6_MODEL8, "AMD K6 m8"},
    {B_CPU_AMD_K6_MODEL9, "AMD K6 m9"},
    {B_CPU_CYRIX_X86, "Cyrix x86"},
    {B_CPU_CYRIX_GXm, "Cyrix GXm"},
    {B_CPU_CYRIX_6x86MX, "Cyrix 6 x86MX"},
};

constexpr const char* kPlatformNames[] = {
    "BeBox",          "Mac",    "AT Clone", "Eniac",  "Apple II", "Cray", "Lisa", "TI 994A",
    "Timex Sinclair", "Orac 1", "Hal",      "BeSM 6", "MK 61",
};

constexpr NameEntry kColorSpaceNames[] = {
    {B_NO_COLOR_SPACE, "No color"}, {B_GRAY1, "1 bit gray"},   {B_GRAY8, "8 bit gray"},
    {B_RGB24, "24 bit color"},      {B_CMAP8, "8 bit color"},  {B_RGB16, "16 bit color"},
    {B_RGB32, "32 bit color"},      {B_RGB15, "15 bit color"},
};

constexpr const char kUnknown[] = "Unknown";

// Linear search in which the first matching entry wins; an unlisted value gives kUnknown.
template <size_t N> const char* Lookup(const NameEntry (&table)[N], int32 value)
{
    for (const NameEntry& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return kUnknown;
}

// The one buffer every object's ScreenDepthStr returns; longer than every name.
char sScreenDepthText[32];
// Held only while the buffer is written; the returned text stays as it is until the next
// ScreenDepthStr call from any object.
std::mutex sScreenDepthLock;

} // namespace

LibSysInfo::LibSysInfo()
{
    // Reads the main screen and system info, then delegates through assignment so that every
    // conversion lives in the other constructor.
    BScreen screen(B_MAIN_SCREEN_ID);
    system_info info;
    get_system_info(&info);
    *this = LibSysInfo(info, screen.Frame(), screen.ColorSpace());
}

LibSysInfo::LibSysInfo(const system_info& info, const BRect& screenFrame, color_space screenSpace)
    : fColorSpace(screenSpace), fProcessorCount(info.cpu_count),
      fProcessorName(ProcessorNameOf(info.cpu_type)),
      fPlatformName(PlatformNameOf(info.platform_type)),
      fScreenWidth(FrameExtent(screenFrame.left, screenFrame.right)),
      fScreenHeight(FrameExtent(screenFrame.top, screenFrame.bottom)),
      fProcessorRevision(info.cpu_revision), fProcessorClock(ClockMHz(info.cpu_clock_speed)),
      fBusClock(ClockMHz(info.bus_clock_speed)), fMemory(MemoryMB(info.max_pages))
{
    // Copying each fixed-size field into a zeroed array one byte longer ensures a terminator for
    // %s, even when the field fills its whole array.
    char date[sizeof(info.kernel_build_date) + 1] = {};
    char time[sizeof(info.kernel_build_time) + 1] = {};
    memcpy(date, info.kernel_build_date, sizeof(info.kernel_build_date));
    memcpy(time, info.kernel_build_time, sizeof(info.kernel_build_time));
    fKernelBuild.Formatted("%s, %s", date, time);
}

LibSysInfo::~LibSysInfo() = default;

LibSysInfo& LibSysInfo::operator=(const LibSysInfo& other)
{
    if (this == &other)
        return *this;
    fColorSpace = other.fColorSpace;
    fProcessorCount = other.fProcessorCount;
    fProcessorName = other.fProcessorName;
    fPlatformName = other.fPlatformName;
    fScreenWidth = other.fScreenWidth;
    fScreenHeight = other.fScreenHeight;
    fProcessorRevision = other.fProcessorRevision;
    fProcessorClock = other.fProcessorClock;
    fBusClock = other.fBusClock;
    fKernelBuild = other.fKernelBuild;
    fMemory = other.fMemory;
    return *this;
}

void LibSysInfo::Description(LibString& out) const
{
    // Example: platform "BeBox", 2 processors named "603", 66 and 33 MHz clocks and 32 MB give
    // "BeBox (2-603@66/33MHz) 32MB RAM".
    out.Formatted("%s (%d-%s@%d/%dMHz) %dMB RAM", fPlatformName.String(), int(fProcessorCount),
                  fProcessorName.String(), int(fProcessorClock), int(fBusClock), int(fMemory));
}

const char* LibSysInfo::ScreenDepthStr() const
{
    std::lock_guard<std::mutex> lock(sScreenDepthLock);
    snprintf(sScreenDepthText, sizeof(sScreenDepthText), "%s", ColorSpaceNameOf(fColorSpace));
    return sScreenDepthText;
}

void LibSysInfo::PrintToStream()
{
    LibString description;
    Description(description);
    fprintf(stderr, "%s\n", description.String());
    fprintf(stderr, "%s, %dx%d\n", ScreenDepthStr(), int(fScreenWidth), int(fScreenHeight));
}

const char* LibSysInfo::ProcessorNameOf(int32 cpuType)
{
    return Lookup(kProcessorNames, cpuType);
}

const char* LibSysInfo::PlatformNameOf(int32 platformType)
{
    // The platform type indexes the 13-name table directly, so any value outside 0 to 12 gives
    // kUnknown.
    if (platformType < 0 || platformType >= int32(std::size(kPlatformNames)))
        return kUnknown;
    return kPlatformNames[platformType];
}

const char* LibSysInfo::ColorSpaceNameOf(int32 space)
{
    return Lookup(kColorSpaceNames, space);
}

// Rounds to the nearest MHz, with exact halves rounded down: 66,500,000 Hz gives 66 and 66,500,001
// gives 67. Zero or negative input gives 0, and huge values saturate at INT32_MAX.
int32 LibSysInfo::ClockMHz(int64 hertz)
{
    if (hertz <= 0)
        return 0;
    int64 megahertz = hertz / 1000000;
    if (hertz % 1000000 > 500000)
        megahertz++;
    return int32(std::min<int64>(megahertz, INT32_MAX));
}

int32 LibSysInfo::MemoryMB(int64 pages)
{
    if (pages <= 0)
        return 0;
    // Whole megabytes, rounded down. With a page size of 4096 there are 256 pages per megabyte, so
    // 8,300 pages give 32.
    constexpr int64 kPagesPerMegabyte = 1048576 / B_PAGE_SIZE;
    return int32(std::min<int64>(pages / kPagesPerMegabyte, INT32_MAX));
}

int32 LibSysInfo::FrameExtent(float low, float high)
{
    // The +1 counts both end coordinates: left 0 and right 1023 give 1024. A span that is not
    // finite or is below -1 gives 0, and a span of exactly -1 also ends at 0.
    double span = std::ceil(double(high) - double(low));
    if (!std::isfinite(span) || span < -1)
        return 0;
    return int32(std::min<double>(span + 1, INT32_MAX));
}
