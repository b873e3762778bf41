/*
 * Tests get_system_info against fake proc and sys trees and then against the live machine.
 * FakeMachine writes default memory, stat and kernel files into a scratch folder and points
 * set_system_info_root at it, so each Read parses those files. Tests overwrite single files with
 * Write before reading again. Processor kind, count, signature and clock come from proc/cpuinfo,
 * memory from proc/meminfo, boot time from proc/stat, and kernel name, release and build stamp
 * from the kernel files.
 */
#include "OS.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{

// One x86 processor block; Blocks fills %d with the processor number.
const char kIntelBlock[] = "processor\t: %d\n"
                           "vendor_id\t: GenuineIntel\n"
                           "cpu family\t: 6\n"
                           "model\t\t: 158\n"
                           "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                           "stepping\t: 10\n"
                           "cpu MHz\t\t: 3192.613\n"
                           "flags\t\t: fpu vme\n\n";

// Repeats format count times, numbering the copies from 0; each copy must fit in 1024 bytes.
std::string Blocks(const char* format, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        char block[1024];
        snprintf(block, sizeof(block), format, i);
        text += block;
    }
    return text;
}

// A fake machine: proc and sys files below a scratch folder, read for the duration.
class FakeMachine
{
public:
    FakeMachine()
    {
        scratch::WriteFile(fRoot / "proc/meminfo", "MemTotal:       16307612 kB\n"
                                                   "MemFree:         9000000 kB\n"
                                                   "MemAvailable:   12000000 kB\n");
        scratch::WriteFile(fRoot / "proc/stat", "cpu  1 2 3 4\nbtime 1700000000\nprocesses 9\n");
        scratch::WriteFile(fRoot / "proc/sys/kernel/ostype", "Linux\n");
        scratch::WriteFile(fRoot / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
        scratch::WriteFile(fRoot / "proc/sys/kernel/version",
                           "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)\n");
        // After this, every get_system_info call in the test reads these files instead of the live
        // ones.
        set_system_info_root(fRoot.Path());
    }
    // Clearing the root lets later tests read the live machine, which LiveMachineFactsAreSane
    // asserts first.
    ~FakeMachine() { set_system_info_root(""); }

    void Write(const std::string& leaf, const std::string& text)
    {
        // ASSERT macros need a function returning void, which is why Write can use one and Read
        // uses EXPECT.
        ASSERT_TRUE(scratch::WriteFile(fRoot / leaf, text));
    }
    system_info Read()
    {
        system_info info;
        EXPECT_EQ(get_system_info(&info), B_OK);
        return info;
    }

private:
    scratch::Dir fRoot{"machine"};
};

} // namespace

TEST(OS, IntelProcessorFileGivesIntelFacts)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", Blocks(kIntelBlock, 12));
    system_info info = machine.Read();
    EXPECT_EQ(info.cpu_count, 12);
    EXPECT_EQ(info.cpu_type, B_CPU_INTEL_X86);
    // Family 6, model 0x9E, stepping 10 as the processor's identification signature.
    EXPECT_EQ(info.cpu_revision, 0x906EA);
    // cpu MHz 3192.613 is converted to hertz: 3192.613 x 1000000.
    EXPECT_EQ(info.cpu_clock_speed, 3192613000);
    EXPECT_EQ(info.bus_clock_speed, 0);
    EXPECT_EQ(info.platform_type, B_AT_CLONE_PLATFORM);
}

TEST(OS, ProcessorVendorsMapToTheirKinds)
{
    const struct {
        const char* vendor;
        cpu_types type;
    } cases[] = {{"GenuineIntel", B_CPU_INTEL_X86},
                 {"AuthenticAMD", B_CPU_AMD_X86},
                 {"CyrixInstead", B_CPU_CYRIX_X86},
                 {"CentaurHauls", B_CPU_X86},
                 {"HygonGenuine", B_CPU_X86}};
    // Centaur and Hygon have no kind of their own and map to plain B_CPU_X86.
    FakeMachine machine;
    for (const auto& entry : cases) {
        machine.Write("proc/cpuinfo", std::string("processor\t: 0\nvendor_id\t: ") + entry.vendor +
                                          "\ncpu MHz\t\t: 100.0\n");
        EXPECT_EQ(machine.Read().cpu_type, entry.type) << entry.vendor;
    }
}

TEST(OS, AmdSignatureCarriesExtendedFamily)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 26\n"
                                  "model\t\t: 2\nstepping\t: 1\ncpu MHz\t\t: 2596.124\n");
    system_info info = machine.Read();
    EXPECT_EQ(info.cpu_type, B_CPU_AMD_X86);
    // Family 26 exceeds 15, so the base family field holds 0xF and the remaining 11 (0xB) goes in
    // bits 20 to 27. That gives 0xB00000 + 0xF00 + model 2 x 0x10 + stepping 1 = 0xB00F21.
    EXPECT_EQ(info.cpu_revision, 0xB00F21);
    EXPECT_EQ(info.cpu_count, 1);
}

TEST(OS, OtherArchitecturesAreRecognisedOrUnknown)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n\n"
                                  "processor\t: 1\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n");
    machine.Write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "1800000\n");
    system_info info = machine.Read();
    EXPECT_EQ(info.cpu_type, B_CPU_ARM);
    EXPECT_EQ(info.cpu_count, 2);
    // Blocks with no x86 family lines give revision 0.
    EXPECT_EQ(info.cpu_revision, 0);
    // The clock comes from the sysfs maximum frequency, in kilohertz: 1800000 kHz is 1800000000
    // Hz.
    EXPECT_EQ(info.cpu_clock_speed, 1800000000);

    machine.Write("proc/cpuinfo", "processor\t: 0\ncpu\t\t: 604e\nclock\t\t: 200MHz\n");
    EXPECT_EQ(machine.Read().cpu_type, B_CPU_PPC_604e);
    machine.Write("proc/cpuinfo",
                  "system type\t: X\nprocessor\t: 0\ncpu model\t: MIPS 24Kc V7.4\n");
    EXPECT_EQ(machine.Read().cpu_type, B_CPU_MIPS);
    machine.Write("proc/cpuinfo", "processor\t: 0\nhart\t\t: 0\nisa\t\t: rv64imafdc\n");
    EXPECT_EQ(machine.Read().cpu_type, B_CPU_UNKNOWN);
}

TEST(OS, OnlyTheFirstProcessorNamesTheKind)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu MHz\t\t: 1000\n"
                                  "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 5000\n");
    system_info info = machine.Read();
    EXPECT_EQ(info.cpu_type, B_CPU_AMD_X86);
    // The clock, like the kind, comes from the first block (1000 MHz, not 5000), while the count
    // includes both blocks.
    EXPECT_EQ(info.cpu_clock_speed, 1000000000);
    EXPECT_EQ(info.cpu_count, 2);
}

TEST(OS, MissingOrGarbledFilesLeaveFactsUnknown)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", "processor : zero\nvendor_id\ncpu MHz : lots\nmodel : -\n"
                                  "cpu family : 99999999999999999999\n");
    machine.Write("proc/meminfo", "MemTotal: many kB\n");
    machine.Write("proc/stat", "btime -5\n");
    machine.Write("proc/sys/kernel/version", "#1 SMP Feb 30\n");
    system_info info = machine.Read();
    EXPECT_EQ(info.cpu_count, 1);
    EXPECT_EQ(info.cpu_type, B_CPU_UNKNOWN);
    EXPECT_EQ(info.cpu_revision, 0);
    EXPECT_EQ(info.cpu_clock_speed, 0);
    // A non-numeric MemTotal leaves both page counts 0, a negative btime leaves the boot time 0,
    // and an impossible date leaves the stamp unknown.
    EXPECT_EQ(info.max_pages, 0);
    EXPECT_EQ(info.used_pages, 0);
    EXPECT_EQ(info.boot_time, 0);
    EXPECT_STREQ(info.kernel_build_date, "unknown");
    EXPECT_STREQ(info.kernel_build_time, "unknown");

    scratch::Dir empty("empty-machine");
    // With an empty folder no file is found, yet the count is 1, the kernel name is empty and the
    // build stamp reads unknown.
    set_system_info_root(empty.Path());
    info = machine.Read();
    EXPECT_EQ(info.cpu_count, 1);
    EXPECT_EQ(info.max_pages, 0);
    EXPECT_STREQ(info.kernel_name, "");
    EXPECT_STREQ(info.kernel_build_date, "unknown");
    EXPECT_EQ(get_system_info(nullptr), B_BAD_VALUE);
}

TEST(OS, MemoryIsCountedInFourKilobytePages)
{
    FakeMachine machine;
    machine.Write("proc/cpuinfo", Blocks(kIntelBlock, 1));
    system_info info = machine.Read();
    EXPECT_EQ(info.max_pages, 16307612 / 4);
    // Used pages are MemTotal minus MemAvailable in 4-kilobyte pages: (16307612 - 12000000) / 4 =
    // 1076903.
    EXPECT_EQ(info.used_pages, (16307612 - 12000000) / 4);

    // Without MemAvailable, MemFree is used: (393216 - 131072) / 4 = 65536 and 393216 / 4 = 98304.
    machine.Write("proc/meminfo", "MemTotal:         393216 kB\nMemFree:          131072 kB\n");
    info = machine.Read();
    EXPECT_EQ(info.max_pages, 98304);
    EXPECT_EQ(info.used_pages, 65536);
}

TEST(OS, BootTimeAndKernelComeFromTheirFiles)
{
    FakeMachine machine;
    system_info info = machine.Read();
    // btime is in seconds and boot_time in microseconds.
    EXPECT_EQ(info.boot_time, 1700000000LL * 1000000);
    EXPECT_STREQ(info.kernel_name, "Linux");
    EXPECT_STREQ(info.kernel_version, "6.1.0-18-amd64");
    // A date in parentheses gives the date but no time, so the time reads unknown.
    EXPECT_STREQ(info.kernel_build_date, "Feb 1 2024");
    EXPECT_STREQ(info.kernel_build_time, "unknown");
}

TEST(OS, KernelBuildStampsInTheirCommonForms)
{
    const struct {
        const char* version;
        const char* date;
        const char* time;
    } cases[] = {
        {"#1 SMP PREEMPT_DYNAMIC Thu Jan 11 04:09:03 UTC 2024", "Jan 11 2024", "04:09:03"},
        {"#202401 SMP Wed Dec  3 23:59:01 EST 2025", "Dec 3 2025", "23:59:01"},
        {"#1 SMP PREEMPT_DYNAMIC @0", "Jan 1 1970", "00:00:00"},
        {"#1 SMP @1700000000", "Nov 14 2023", "22:13:20"},
        {"#1 SMP Debian 4.19.67-2 (2019-08-28)", "Aug 28 2019", "unknown"},
        {"#1 SMP PREEMPT", "unknown", "unknown"},
        {"#1 Jan 99 2024 25:61", "unknown", "unknown"},
    };
    // Covers these stamp forms: weekday, month, day, time, zone and year, with a padded day losing
    // its extra space; an @ followed by seconds since the epoch, turned into a UTC date and time;
    // a parenthesised ISO date; and text with no stamp or an impossible one, which gives unknown.
    FakeMachine machine;
    for (const auto& entry : cases) {
        machine.Write("proc/sys/kernel/version", std::string(entry.version) + "\n");
        system_info info = machine.Read();
        EXPECT_STREQ(info.kernel_build_date, entry.date) << entry.version;
        EXPECT_STREQ(info.kernel_build_time, entry.time) << entry.version;
    }
}

TEST(OS, LongKernelTextsAreCut)
{
    FakeMachine machine;
    machine.Write("proc/sys/kernel/osrelease", std::string(5000, 'r') + "\n");
    system_info info = machine.Read();
    // The release is cut to fit the field, leaving room for the terminating null.
    EXPECT_EQ(strlen(info.kernel_version), sizeof(info.kernel_version) - 1);
}

TEST(OS, LiveMachineFactsAreSane)
{
    ASSERT_EQ(system_info_root(), "");
    system_info info;
    ASSERT_EQ(get_system_info(&info), B_OK);
    EXPECT_GE(info.cpu_count, 1);
    EXPECT_LE(info.cpu_count, 65536);
    EXPECT_GT(info.max_pages, 0);
    EXPECT_LE(info.used_pages, info.max_pages);
    EXPECT_EQ(info.page_size, sysconf(_SC_PAGESIZE));
    EXPECT_EQ(info.platform_type, B_AT_CLONE_PLATFORM);
    EXPECT_GE(info.cpu_clock_speed, 0);
    EXPECT_GE(info.bus_clock_speed, 0);
    EXPECT_GT(info.boot_time, 946684800LL * 1000000); // after 2000
    struct utsname host;
    ASSERT_EQ(uname(&host), 0);
    EXPECT_STREQ(info.kernel_name, host.sysname);
    EXPECT_STREQ(info.kernel_version, host.release);
    EXPECT_NE(info.kernel_build_date[0], '\0');
    EXPECT_NE(info.kernel_build_time[0], '\0');
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(info.cpu_type == B_CPU_INTEL_X86 || info.cpu_type == B_CPU_AMD_X86 ||
                info.cpu_type == B_CPU_CYRIX_X86 || info.cpu_type == B_CPU_X86);
#endif
}
