// LibSysInfo: a snapshot of the machine taken at construction (processors, clocks,
// platform, physical memory, main screen and kernel build), read-only afterwards. Build a
// new object for current figures. A value; one thread at a time may use a given object.
#pragma once

#include "GraphicsDefs.h"
#include "LibString.h"
#include "OS.h"
#include "Rect.h"
#include "SupportDefs.h"

class LibSysInfo
{
public:
    // Gathers the snapshot from the kernel facts and the main screen.
    LibSysInfo();
    // The snapshot of the given facts, as the default constructor derives it.
    LibSysInfo(const system_info& info, const BRect& screenFrame, color_space screenSpace);
    LibSysInfo(const LibSysInfo& other) = default;
    virtual ~LibSysInfo();

    // Copies every member; self-assignment changes nothing.
    LibSysInfo& operator=(const LibSysInfo& other);

    // "<platform> (<count>-<processor>@<clock>/<bus>MHz) <memory>MB RAM".
    void Description(LibString& out) const;
    // The colour-depth name of the screen's colour space. The text lives in one buffer
    // shared by every object until the program ends; each call overwrites it.
    const char* ScreenDepthStr() const;
    // Writes the description and "<depth>, <width>x<height>" as two lines to stderr.
    virtual void PrintToStream();

    color_space ColorSpace() const { return fColorSpace; }
    int32 ProcessorCount() const { return fProcessorCount; }
    const LibString& ProcessorName() const { return fProcessorName; }
    const LibString& PlatformName() const { return fPlatformName; }
    int32 ScreenWidth() const { return fScreenWidth; }
    int32 ScreenHeight() const { return fScreenHeight; }
    int32 ProcessorRevision() const { return fProcessorRevision; }
    int32 ProcessorClock() const { return fProcessorClock; } // MHz
    int32 BusClock() const { return fBusClock; }             // MHz
    const LibString& KernelBuild() const { return fKernelBuild; }
    int32 Memory() const { return fMemory; } // physical memory in MB

    // The name tables: "Unknown" for values they do not hold.
    static const char* ProcessorNameOf(int32 cpuType);
    static const char* PlatformNameOf(int32 platformType);
    static const char* ColorSpaceNameOf(int32 space);
    // Hz to MHz: the integer part, plus one when the fraction is above one half.
    static int32 ClockMHz(int64 hertz);
    // Pages of B_PAGE_SIZE bytes to whole megabytes, rounded down.
    static int32 MemoryMB(int64 pages);
    // Pixels covered by a frame from low to high edge, both included; never negative.
    static int32 FrameExtent(float low, float high);

private:
    color_space fColorSpace = B_NO_COLOR_SPACE;
    int32 fProcessorCount = 0;
    LibString fProcessorName;
    LibString fPlatformName;
    int32 fScreenWidth = 0;
    int32 fScreenHeight = 0;
    int32 fProcessorRevision = 0;
    int32 fProcessorClock = 0;
    int32 fBusClock = 0;
    LibString fKernelBuild;
    int32 fMemory = 0;
};
