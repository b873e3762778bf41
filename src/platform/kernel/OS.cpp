/*
 * Fills a system_info record from text files of the proc and sys trees, each read whole into a
 * string and parsed by small helpers that return views into that string. get_system_info copies
 * the root prefix once under sRootLock, then fills in processors, memory, boot time and kernel
 * facts in that order. An empty root marks the live system, which is the only case where sysconf
 * for the processor count, the processor's own query and uname may fill gaps. Facts that cannot be
 * read stay at their defaults or become "unknown".
 */
#include "OS.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{

// Proc files of a very large machine stay far below this; anything longer is cut.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

// Guards sRoot, which set_system_info_root and system_info_root share between threads; each side
// copies the string while holding the lock.
std::mutex sRootLock;
// The prefix put before every proc and sys path; empty means the live system.
std::string sRoot;

// Reads a whole file, at most kMaxFileSize bytes; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[16384];
    // The loop stops at end of file, on a read error, or once kMaxFileSize bytes are in. The min
    // in the read size keeps the last read from passing the limit, and an interrupted read is
    // retried.
    while (text.size() < kMaxFileSize) {
        ssize_t count = read(fd, buffer, std::min(sizeof(buffer), kMaxFileSize - text.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, size_t(count));
    }
    close(fd);
    return text;
}

// Returns a view into text, so it lives only as long as text's characters do; a text of only
// spaces and line breaks gives an empty view.
std::string_view Trim(std::string_view text)
{
    const char* spaces = " \t\r\n";
    size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(spaces);
    return text.substr(first, last - first + 1);
}

// One "key : value" line of a proc file, with both sides trimmed.
struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The lines are views into text. A final newline adds no empty line, while "a\n\nb" gives "a", ""
// and "b".
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool SplitKeyValue(std::string_view line, KeyValue* out)
{
    // Only the first colon splits, so "a: b:c" gives key "a" and value "b:c".
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    out->key = Trim(line.substr(0, colon));
    out->value = Trim(line.substr(colon + 1));
    return true;
}

template <typename Number> bool ParseNumber(std::string_view text, Number* out)
{
    // from_chars takes no leading blanks, hence the trim. Only a leading part must be a number, so
    // "12 kB" gives 12. On failure *out is left as it was, which keeps defaults such as -1.
    text = Trim(text);
    auto result = std::from_chars(text.data(), text.data() + text.size(), *out);
    return result.ec == std::errc() && result.ptr != text.data();
}

void CopyText(char* destination, size_t size, std::string_view text)
{
    // size must be at least 1; a 40-character text in a 32-byte field keeps its first 31
    // characters plus the terminator.
    size_t length = std::min(text.size(), size - 1);
    memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// Everything the first processor's block of the processor file says, and the count.
struct ProcessorFacts {
    int32 count = 0;
    std::string_view vendor;
    bool hasImplementer = false;
    std::string_view cpuModel;
    std::string_view cpuName;
    int64 family = -1, model = -1, stepping = -1;
    double megahertz = 0;
};

// Blocks are separated by blank lines. count grows with every "processor" key in the whole text,
// while the named fields are taken only while inFirst holds, that is until the first blank line
// after a field or the second "processor" key.
ProcessorFacts ParseProcessors(std::string_view text)
{
    ProcessorFacts facts;
    bool inFirst = true;
    bool sawAny = false;
    for (std::string_view line : SplitLines(text)) {
        KeyValue field;
        // Blank lines before any field do not end the first block, since sawAny is still false.
        if (Trim(line).empty()) {
            if (sawAny)
                inFirst = false;
            continue;
        }
        if (!SplitKeyValue(line, &field))
            continue;
        if (field.key == "processor") {
            // The cap keeps the count from overflowing int32.
            if (facts.count < INT32_MAX)
                facts.count++;
            // A second processor key ends the first block even when no blank line precedes it.
            if (sawAny && facts.count > 1)
                inFirst = false;
        }
        sawAny = true;
        if (!inFirst)
            continue;
        if (field.key == "vendor_id")
            facts.vendor = field.value;
        else if (field.key == "CPU implementer")
            facts.hasImplementer = true;
        else if (field.key == "cpu model")
            facts.cpuModel = field.value;
        else if (field.key == "cpu")
            facts.cpuName = field.value;
        else if (field.key == "cpu family")
            ParseNumber(field.value, &facts.family);
        else if (field.key == "model")
            ParseNumber(field.value, &facts.model);
        else if (field.key == "stepping")
            ParseNumber(field.value, &facts.stepping);
        else if (field.key == "cpu MHz")
            ParseNumber(field.value, &facts.megahertz);
    }
    return facts;
}

// Checks run in a fixed order: a vendor string means x86, then an implementer field means ARM,
// then "MIPS" anywhere in the model, then an exact PowerPC name.
cpu_types ProcessorKind(const ProcessorFacts& facts)
{
    if (!facts.vendor.empty()) {
        if (facts.vendor == "GenuineIntel")
            return B_CPU_INTEL_X86;
        if (facts.vendor == "AuthenticAMD")
            return B_CPU_AMD_X86;
        if (facts.vendor == "CyrixInstead")
            return B_CPU_CYRIX_X86;
        // A vendor string not in the list still counts as plain x86.
        return B_CPU_X86;
    }
    if (facts.hasImplementer)
        return B_CPU_ARM;
    if (facts.cpuModel.find("MIPS") != std::string_view::npos)
        return B_CPU_MIPS;
    static const struct {
        const char* name;
        cpu_types type;
    } kPowerPC[] = {{"601", B_CPU_PPC_601},
                    {"603", B_CPU_PPC_603},
                    {"603e", B_CPU_PPC_603e},
                    {"604", B_CPU_PPC_604},
                    {"604e", B_CPU_PPC_604e}};
    // Names must match whole, so "603e" never returns the 603 entry.
    for (const auto& entry : kPowerPC) {
        if (facts.cpuName == entry.name)
            return entry.type;
    }
    return B_CPU_UNKNOWN;
}

// The x86 identification signature the processor reports for its family, model and
// stepping (extended family and model fields included), or 0 when they are not known.
int32 ProcessorRevision(const ProcessorFacts& facts)
{
    // Any missing field, or no vendor string, gives 0.
    if (facts.vendor.empty() || facts.family < 0 || facts.model < 0 || facts.stepping < 0)
        return 0;
    // The limits are what the signature's fields can hold: 4 bits of stepping, 8 bits of model
    // split over two fields, and a family of up to 15 plus 8 extended bits.
    if (facts.family > 15 + 255 || facts.model > 255 || facts.stepping > 15)
        return 0;
    // Family 6, model 158, stepping 10 gives 0xA | 0xE0 | 0x600 | 0x90000 = 0x906EA. Family 23
    // splits into base 15 and extended 8, so with model 1 and stepping 2 it gives 0x800F12.
    int64 baseFamily = std::min<int64>(facts.family, 15);
    int64 extendedFamily = facts.family - baseFamily;
    int64 signature = facts.stepping | ((facts.model & 0xF) << 4) | (baseFamily << 8) |
                      ((facts.model >> 4) << 16) | (extendedFamily << 20);
    return int32(signature);
}

int64 BusClockFromProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0x16 is queried only when the processor reports it as available. The low 16 bits of ECX
    // are taken as megahertz, so 100 gives 100000000 Hz; otherwise, and on other processors, the
    // result is 0.
    if (__get_cpuid_max(0, nullptr) >= 0x16) {
        __cpuid(0x16, eax, ebx, ecx, edx);
        return int64(ecx & 0xFFFF) * 1000000;
    }
#endif
    return 0;
}

// Indexed by a month from 0 to 11; DateText and NamedMonthDate rely on that range.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only the shape is checked, so "04:09:03" and "99:99:99" both pass.
bool IsClockTime(std::string_view token)
{
    return token.size() == 8 && token[2] == ':' && token[5] == ':' &&
           AllDigits(token.substr(0, 2)) && AllDigits(token.substr(3, 2)) &&
           AllDigits(token.substr(6, 2));
}

// month is the 0-based index into kMonths; day and year are printed as plain numbers.
std::string DateText(int month, int day, int year)
{
    char text[B_OS_NAME_LENGTH];
    snprintf(text, sizeof(text), "%s %d %d", kMonths[month], day, year);
    return text;
}

// Finds the kernel's build date and time in its version text, which kernels write as
// "... Thu Jan 11 04:09:03 UTC 2024", "... (2024-02-01)" or "... @<seconds>".
// The words of a version text, without the brackets and commas around them.
std::vector<std::string_view> StampTokens(std::string_view version)
{
    std::vector<std::string_view> tokens;
    size_t position = 0;
    while (position < version.size()) {
        size_t start = version.find_first_not_of(" \t\n", position);
        if (start == std::string_view::npos)
            break;
        size_t end = version.find_first_of(" \t\n", start);
        if (end == std::string_view::npos)
            end = version.size();
        std::string_view token = version.substr(start, end - start);
        // Brackets and commas at either end are stripped, so "(gcc," becomes "gcc" and a lone ","
        // is dropped.
        while (!token.empty() && (token.front() == '(' || token.front() == ','))
            token.remove_prefix(1);
        while (!token.empty() && (token.back() == ')' || token.back() == ','))
            token.remove_suffix(1);
        if (!token.empty())
            tokens.push_back(token);
        // The next search starts at the separator just found, which find_first_not_of then skips.
        position = end;
    }
    return tokens;
}

// A date written "Mon 12 ... 2024" starting at tokens[i] (the year within four words of
// the day); empty when there is none.
std::string NamedMonthDate(const std::vector<std::string_view>& tokens, size_t i)
{
    // i must be below tokens.size(). For tokens holding a month, day, clock time, zone and year
    // from i on, the year is found at i + 4.
    std::string date;
    for (int month = 0; month < 12; month++) {
        int day = 0;
        // A day longer than two characters, or outside 1 to 31, rejects the month.
        if (tokens[i] != kMonths[month] || i + 1 >= tokens.size() || tokens[i + 1].size() > 2 ||
            !ParseNumber(tokens[i + 1], &day) || day < 1 || day > 31)
            continue;
        // Only the four tokens after the day are searched, and the first all-digit four-character
        // one is taken as the year.
        for (size_t j = i + 2; j < tokens.size() && j < i + 6; j++) {
            int year = 0;
            if (tokens[j].size() == 4 && AllDigits(tokens[j]) && ParseNumber(tokens[j], &year)) {
                date = DateText(month, day, year);
                break;
            }
        }
    }
    return date;
}

// A date written "2024-03-12"; empty when token is none.
std::string IsoDate(std::string_view token)
{
    // The digit checks come before ParseNumber because from_chars would also take a leading minus
    // sign. Month and day ranges are checked, but not whether the day exists in that month.
    int year = 0, month = 0, day = 0;
    if (token.size() == 10 && token[4] == '-' && token[7] == '-' && AllDigits(token.substr(0, 4)) &&
        ParseNumber(token.substr(0, 4), &year) && AllDigits(token.substr(5, 2)) &&
        ParseNumber(token.substr(5, 2), &month) && AllDigits(token.substr(8, 2)) &&
        ParseNumber(token.substr(8, 2), &day) && month >= 1 && month <= 12 && day >= 1 && day <= 31)
        return DateText(month - 1, day, year);
    return std::string();
}

// A moment written "@1700000000" (seconds, UTC): its date, and its clock time into *time
// when that is still empty; false when token is none.
bool EpochStamp(std::string_view token, std::string* date, std::string* time)
{
    // "@" alone, or any non-digit after it, is rejected.
    int64 seconds = 0;
    if (token.size() <= 1 || token[0] != '@' || !AllDigits(token.substr(1)) ||
        !ParseNumber(token.substr(1), &seconds))
        return false;
    time_t stamp = time_t(seconds);
    struct tm parts = {};
    // gmtime_r fails when the seconds give a year it cannot represent; the token then counts as
    // none.
    if (gmtime_r(&stamp, &parts) == nullptr)
        return false;
    *date = DateText(parts.tm_mon, parts.tm_mday, parts.tm_year + 1900);
    char clock[B_OS_NAME_LENGTH];
    snprintf(clock, sizeof(clock), "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    // A clock time found earlier in the text wins over the one derived here.
    if (time->empty())
        *time = clock;
    return true;
}

void ParseBuildStamp(std::string_view version, std::string* date, std::string* time)
{
    const std::vector<std::string_view> tokens = StampTokens(version);
    for (size_t i = 0; i < tokens.size(); i++) {
        std::string_view token = tokens[i];
        // The time test runs before the date test, so a clock time that follows the date in the
        // text is still found.
        if (time->empty() && IsClockTime(token))
            *time = std::string(token);
        if (!date->empty())
            continue;
        *date = NamedMonthDate(tokens, i);
        // For each token a named-month date is tried first, then the ISO form, then the epoch
        // form; the first date found is kept for good.
        if (date->empty())
            *date = IsoDate(token);
        if (date->empty())
            EpochStamp(token, date, time);
    }
}

// With no newline, find gives npos and substr keeps the whole text.
std::string FirstLine(const std::string& text)
{
    return std::string(Trim(std::string_view(text).substr(0, text.find('\n'))));
}

} // namespace

void set_system_info_root(const std::string& root)
{
    std::lock_guard<std::mutex> lock(sRootLock);
    sRoot = root;
}

std::string system_info_root()
{
    std::lock_guard<std::mutex> lock(sRootLock);
    return sRoot;
}

namespace
{

// The processors' count, kind, revision and clock speeds into info.
void FillProcessors(const std::string& root, bool live, system_info* info)
{
    // processors holds views into processorText, so that string must outlive it.
    const std::string processorText = ReadSmallFile(root + "/proc/cpuinfo");
    ProcessorFacts processors = ParseProcessors(processorText);
    info->cpu_count = processors.count;
    // Only the live system falls back to sysconf; a failing sysconf gives -1, which the clamp
    // turns into 0.
    if (info->cpu_count == 0 && live)
        info->cpu_count = int32(std::clamp<long>(sysconf(_SC_NPROCESSORS_ONLN), 0, INT32_MAX));
    // The count is never below 1, even when nothing was read.
    info->cpu_count = std::max<int32>(info->cpu_count, 1);
    info->cpu_type = ProcessorKind(processors);
    info->cpu_revision = ProcessorRevision(processors);
    // The bounds reject NaN, infinities, zero and negatives; "cpu MHz : 2400.000" gives 2400000000
    // Hz after rounding.
    if (std::isfinite(processors.megahertz) && processors.megahertz > 0 &&
        processors.megahertz < 1e7) {
        info->cpu_clock_speed = std::llround(processors.megahertz * 1e6);
    } else {
        int64 kilohertz = 0;
        // This file gives kilohertz, so 3600000 becomes 3600000000 Hz; when it cannot be read, the
        // speed stays 0.
        std::string maxFrequency =
            ReadSmallFile(root + "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        if (ParseNumber(maxFrequency, &kilohertz) && kilohertz > 0 && kilohertz < 1e10)
            info->cpu_clock_speed = kilohertz * 1000;
    }
    // With a root set, facts come from files alone, so the processor is not asked.
    if (live)
        info->bus_clock_speed = BusClockFromProcessor();
    info->platform_type = B_AT_CLONE_PLATFORM;
}

// The memory into info, counted in fixed-size pages whatever the host's page size.
void FillMemory(const std::string& root, system_info* info)
{
    // -1 marks a field not yet seen in the file.
    int64 totalKilobytes = -1, availableKilobytes = -1, freeKilobytes = -1;
    const std::string memoryText = ReadSmallFile(root + "/proc/meminfo");
    for (std::string_view line : SplitLines(memoryText)) {
        KeyValue field;
        if (!SplitKeyValue(line, &field))
            continue;
        int64* target = field.key == "MemTotal"       ? &totalKilobytes
                        : field.key == "MemAvailable" ? &availableKilobytes
                        : field.key == "MemFree"      ? &freeKilobytes
                                                      : nullptr;
        if (target == nullptr)
            continue;
        // Values are followed by a unit, as in "16318412 kB"; only the part before the first space
        // is parsed.
        std::string_view number = field.value.substr(0, field.value.find(' '));
        int64 value = 0;
        // Values that are out of range or cannot be parsed leave the field at -1.
        if (ParseNumber(number, &value) && value >= 0 && value < (INT64_MAX >> 20))
            *target = value;
    }
    // With 4096-byte pages this is 4.
    constexpr int64 kKilobytesPerPage = B_PAGE_SIZE / 1024;
    // MemTotal 16000000 and MemAvailable 12000000 give max_pages 4000000 and used_pages 1000000;
    // without MemTotal both stay 0.
    if (totalKilobytes >= 0) {
        info->max_pages = totalKilobytes / kKilobytesPerPage;
        int64 unused = availableKilobytes >= 0 ? availableKilobytes : freeKilobytes;
        // MemAvailable is preferred over MemFree; an unused value above the total leaves
        // used_pages at 0.
        if (unused >= 0 && unused <= totalKilobytes)
            info->used_pages = (totalKilobytes - unused) / kKilobytesPerPage;
    }
    // This is the host's real page size, unlike the fixed-size pages counted above.
    info->page_size = int32(std::clamp<long>(sysconf(_SC_PAGESIZE), 0, INT32_MAX));
}

// The kernel's name, release and build stamp into info.
void FillKernel(const std::string& root, bool live, system_info* info)
{
    std::string name = FirstLine(ReadSmallFile(root + "/proc/sys/kernel/ostype"));
    std::string release = FirstLine(ReadSmallFile(root + "/proc/sys/kernel/osrelease"));
    std::string version = FirstLine(ReadSmallFile(root + "/proc/sys/kernel/version"));
    struct utsname host;
    // uname fills only the facts the files left empty, and only on the live system.
    if (live && (name.empty() || release.empty() || version.empty()) && uname(&host) == 0) {
        if (name.empty())
            name = host.sysname;
        if (release.empty())
            release = host.release;
        if (version.empty())
            version = host.version;
    }
    std::string date, time;
    // A version text with no recognizable stamp leaves date and time empty, and they become
    // "unknown" below.
    ParseBuildStamp(version, &date, &time);
    CopyText(info->kernel_name, sizeof(info->kernel_name), name);
    CopyText(info->kernel_version, sizeof(info->kernel_version), release);
    CopyText(info->kernel_build_date, sizeof(info->kernel_build_date),
             date.empty() ? "unknown" : date);
    CopyText(info->kernel_build_time, sizeof(info->kernel_build_time),
             time.empty() ? "unknown" : time);
}

} // namespace

status_t get_system_info(system_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    *info = system_info();
    // The root is read once, so all files of one call come from the same tree even if another
    // thread changes it meanwhile.
    const std::string root = system_info_root();
    const bool live = root.empty();
    FillProcessors(root, live, info);
    FillMemory(root, info);
    const std::string statText = ReadSmallFile(root + "/proc/stat");
    for (std::string_view line : SplitLines(statText)) {
        int64 seconds = 0;
        // btime is in seconds since 1970; the upper bound keeps the conversion to microseconds
        // from overflowing, and a later btime line overrides an earlier one.
        if (line.substr(0, 6) == "btime " && ParseNumber(line.substr(6), &seconds) && seconds > 0 &&
            seconds < INT64_MAX / 1000000)
            info->boot_time = seconds * 1000000;
    }
    FillKernel(root, live, info);
    return B_OK;
}
