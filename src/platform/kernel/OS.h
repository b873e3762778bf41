// Kernel facts about the machine: processors, memory, kernel build and boot time.
// On this host they come from the proc file system, sysconf and the processor itself.
#pragma once

#include "SupportDefs.h"

#include <string>

#define B_OS_NAME_LENGTH 32
#define B_PAGE_SIZE 4096

// Processor kinds, with the numeric values stored data and logs use.
enum cpu_types : int32 {
    B_CPU_UNKNOWN = 0,
    B_CPU_PPC_601 = 1,
    B_CPU_PPC_603 = 2,
    B_CPU_PPC_603e = 3,
    B_CPU_PPC_604 = 4,
    B_CPU_PPC_604e = 5,
    B_CPU_PPC_686 = 13,
    B_CPU_AMD_29K = 14,
    B_CPU_X86 = 15,
    B_CPU_MC6502 = 16,
    B_CPU_Z80 = 17,
    B_CPU_ALPHA = 18,
    B_CPU_MIPS = 19,
    B_CPU_HPPA = 20,
    B_CPU_M68K = 21,
    B_CPU_ARM = 22,
    B_CPU_SH = 23,
    B_CPU_SPARC = 24,

    B_CPU_INTEL_X86 = 0x1000,
    B_CPU_INTEL_PENTIUM = 0x1051,
    B_CPU_INTEL_PENTIUM75 = 0x1052,
    B_CPU_INTEL_PENTIUM_486_OVERDRIVE = 0x1053,
    B_CPU_INTEL_PENTIUM_MMX = 0x1054,
    B_CPU_INTEL_PENTIUM75_486_OVERDRIVE = 0x1059,
    B_CPU_INTEL_PENTIUM_PRO = 0x1061,
    B_CPU_INTEL_PENTIUM_II = 0x1063,
    B_CPU_INTEL_PENTIUM_II_MODEL_5 = 0x1065,

    B_CPU_AMD_X86 = 0x1100,
    B_CPU_AMD_K5_MODEL0 = 0x1150,
    B_CPU_AMD_K5_MODEL1 = 0x1151,
    B_CPU_AMD_K5_MODEL2 = 0x1152,
    B_CPU_AMD_K5_MODEL3 = 0x1153,
    B_CPU_AMD_K6_MODEL6 = 0x1156,
    B_CPU_AMD_K6_MODEL7 = 0x1157,
    B_CPU_AMD_K6_MODEL8 = 0x1158,
    B_CPU_AMD_K6_MODEL9 = 0x1159,

    B_CPU_CYRIX_X86 = 0x1200,
    B_CPU_CYRIX_GXm = 0x1254,
    B_CPU_CYRIX_6x86MX = 0x1260,
};

// Machine families, with their numeric values.
enum platform_types : int32 {
    B_BEBOX_PLATFORM = 0,
    B_MAC_PLATFORM = 1,
    B_AT_CLONE_PLATFORM = 2,
    B_ENIAC_PLATFORM = 3,
    B_APPLE_II_PLATFORM = 4,
    B_CRAY_PLATFORM = 5,
    B_LISA_PLATFORM = 6,
    B_TI_994A_PLATFORM = 7,
    B_TIMEX_SINCLAIR_PLATFORM = 8,
    B_ORAC_1_PLATFORM = 9,
    B_HAL_PLATFORM = 10,
    B_BESM_6_PLATFORM = 11,
    B_MK_61_PLATFORM = 12,
};

struct system_info {
    bigtime_t boot_time = 0;            // microseconds since 1970-01-01 UTC, 0 if unknown
    int32 cpu_count = 0;                // processors the kernel lists, at least 1
    cpu_types cpu_type = B_CPU_UNKNOWN; // kind of the first processor
    int32 cpu_revision = 0;             // x86: the identification signature; else 0
    int64 cpu_clock_speed = 0;          // Hz, 0 if unknown
    int64 bus_clock_speed = 0;          // Hz, 0 if the machine does not say
    platform_types platform_type = B_AT_CLONE_PLATFORM;
    int64 max_pages = 0;                           // physical memory in B_PAGE_SIZE pages
    int64 used_pages = 0;                          // memory in use, in B_PAGE_SIZE pages
    int32 page_size = 0;                           // the host's own page size in bytes
    char kernel_name[B_FILE_NAME_LENGTH] = {};     // for example "Linux"
    char kernel_version[B_FILE_NAME_LENGTH] = {};  // the kernel release
    char kernel_build_date[B_OS_NAME_LENGTH] = {}; // "Jan 11 2024", or "unknown"
    char kernel_build_time[B_OS_NAME_LENGTH] = {}; // "04:09:03", or "unknown"
};

// Fills the record. B_OK even when some facts are unknown (they stay 0 or "unknown");
// B_BAD_VALUE for a null record. Any thread.
status_t get_system_info(system_info* info);

// Makes get_system_info read "<root>/proc/..." and "<root>/sys/..." instead of the live
// files and take every machine fact from them alone (no processor query, no uname); an
// empty root restores the live system. For tests; any thread.
void set_system_info_root(const std::string& root);
std::string system_info_root();
