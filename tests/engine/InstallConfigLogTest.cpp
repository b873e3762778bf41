/*
 * Tests the installation log that InstallConfig writes through RunLog: the header's sections and
 * lines, the date format, what happens with no open log, and an extra log copy that cannot be
 * opened. The fixture fills fConfig with product facts and kOptLog, and points fVolume at the
 * volume that holds the scratch folder. WriteHeader opens the log, writes the header, closes it
 * and reads the file back. Three lines differ between machines and runs: the system description,
 * the free space and the start time. For these, marker strings in the expected list make
 * ExpectLines check the line's shape with the Is* parsers instead of its exact text.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "LibFileInfo.h"
#include "LibString.h"
#include "Scratch.h"
#include "SystemFaults.h"
#include "Volume.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// "<day> <Mon> <year> <hour>:<mm>:<ss> AM|PM", as the log writes dates.
bool IsDateTime(const std::string& text)
{
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, length = 0;
    char month[4] = {}, suffix[3] = {};
    // sscanf returns 7 when every conversion succeeds, since %n is not counted. length is the
    // number of characters consumed, and it must equal the text size so that trailing text is
    // rejected. %2[AMP] takes any two of A, M and P, so the strcmp at the end narrows this to AM
    // or PM.
    if (sscanf(text.c_str(), "%2d %3[A-Za-z] %4d %2d:%2d:%2d %2[AMP]%n", &day, month, &year, &hour,
               &minute, &second, suffix, &length) != 7 ||
        size_t(length) != text.size())
        return false;
    // Rebuilding the text and comparing it rejects forms that sscanf lets through. A format space
    // matches any run of whitespace, and %2d accepts "07". For example, "07 ..." rebuilds as "7
    // ..." and fails. A one-digit minute such as "10:4:05" rebuilds as "10:04:05" and fails too.
    std::string expected = std::to_string(day) + " " + month + " " + std::to_string(year) + " " +
                           std::to_string(hour) + ":" + (minute < 10 ? "0" : "") +
                           std::to_string(minute) + ":" + (second < 10 ? "0" : "") +
                           std::to_string(second) + " " + suffix;
    return expected == text && day >= 1 && day <= 31 && hour <= 12 && minute < 60 && second < 61 &&
           (std::strcmp(suffix, "AM") == 0 || std::strcmp(suffix, "PM") == 0);
}

// "<digits>.<digit> bytes|KB|MB".
bool IsByteCount(const std::string& text)
{
    size_t space = text.find(' ');
    if (space == std::string::npos)
        return false;
    std::string number = text.substr(0, space), unit = text.substr(space + 1);
    size_t point = number.find('.');
    // Exactly one digit must follow the point, and at least one must come before it. For "1.5",
    // point is 1 and the size is 3, so it passes. "15" has no point and fails, and "1.50" fails
    // because point + 2 is 3, not 4.
    if (point == std::string::npos || point == 0 || point + 2 != number.size())
        return false;
    for (size_t index = 0; index < number.size(); index++) {
        // Every character except the point must be a digit, so a sign, as in "-5.0", is rejected.
        if (index != point && (number[index] < '0' || number[index] > '9'))
            return false;
    }
    return unit == "bytes" || unit == "KB" || unit == "MB";
}

// "<platform> (<count>-<processor>@<clock>/<bus>MHz) <memory>MB RAM".
bool IsSystemDescription(const std::string& text)
{
    // This is only a loose shape check: " (" must come before "MHz) ", an '@' must lie between
    // them, and the text must end in "MB RAM". If there is no '@', find returns npos, which is
    // larger than close, so the check fails.
    size_t open = text.find(" (");
    size_t close = text.find("MHz) ");
    // The size guard keeps text.size() - 6 from wrapping around on a short text before compare
    // uses it as a position.
    return open != std::string::npos && close != std::string::npos && open < close &&
           text.find('@', open) < close && text.size() > 6 &&
           text.compare(text.size() - 6, 6, "MB RAM") == 0;
}

// A line that must start with prefix and continue with text that check accepts.
bool HasShape(const std::string& line, const std::string& prefix, bool (*check)(const std::string&))
{
    // compare gives 0 only when the line begins with prefix. A shorter line compares unequal, so
    // check is never called on a line cut in the middle of the prefix.
    return line.compare(0, prefix.size(), prefix) == 0 && check(line.substr(prefix.size()));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    // getline drops each newline, so a final '\n' does not produce an empty last line. This is why
    // ExpectLines checks the trailing newline on its own.
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

// These are marker strings for the expected list. The last two also serve as the prefixes that
// their lines must start with.
const std::string kSystemLine = "<system>";
const std::string kFreeSpaceLine = "\tFree Disk Space : ";
const std::string kStartedLine = "\tInstallation Started: ";

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat st {
        };
        // The header reads the free space and volume name from fVolume, so it is set to the volume
        // that really holds the scratch folder. That way the "On volume" line can be compared with
        // fVolume.Name().
        ASSERT_EQ(stat(fFolder.Path().c_str(), &st), 0);
        fVolume.SetTo(DeviceOf(st.st_dev));
        fConfig.AddBool(config::kOptLog, true);
        // The "%s" must show up literally in the log, as the expected "Application : Example %s"
        // line shows.
        fConfig.AddString(config::kAppName, "Example %s");
        fConfig.AddString(config::kVersion, "1.0");
        fConfig.AddString(config::kReleaseDate, "1 Jan 2001");
        fConfig.AddString(config::kCompany, "Example Co");
        fConfig.AddString(config::kSupportEmail, "help@example.com");
    }

    std::string WriteHeader()
    {
        // OpenLog opens nothing unless kOptLog is set; see NothingIsWrittenWithoutAnOpenLog.
        fConfig.OpenLog((fFolder / "Log").c_str());
        EXPECT_TRUE(fConfig.IsLogOpen());
        fConfig.Run().Log().Header(fVolume, "/dest/Example", "/dest/Example/Saved Files");
        fConfig.CloseLog();
        return scratch::ReadFile(fFolder / "Log");
    }

    // Compares the lines one by one; the lines of the system, the free space and the
    // start time, which vary, by their shape.
    void ExpectLines(const std::string& text, const std::vector<std::string>& expected)
    {
        std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), expected.size()) << text;
        for (size_t index = 0; index < lines.size(); index++) {
            const std::string& want = expected[index];
            // The system line has no label, so only its leading tab is required before the shape
            // check.
            if (want == kSystemLine)
                EXPECT_TRUE(HasShape(lines[index], "\t", IsSystemDescription)) << lines[index];
            else if (want == kFreeSpaceLine)
                EXPECT_TRUE(HasShape(lines[index], want, IsByteCount)) << lines[index];
            else if (want == kStartedLine)
                EXPECT_TRUE(HasShape(lines[index], want, IsDateTime)) << lines[index];
            else
                EXPECT_EQ(lines[index], want) << "line " << index;
        }
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
    }

    std::string VersionLine() const
    {
        LibString version = LibGetAppVersion(nullptr);
        // A null version string becomes empty, so the expected line is then just the label.
        return std::string("\tVersion ") + (version.String() ? version.String() : "");
    }

    scratch::Dir fFolder{"log"};
    BVolume fVolume;
    InstallConfig fConfig;
};

} // namespace

TEST_F(LogTest, HeaderWithEveryRequirementAndSaving)
{
    // Disk space is both needed and required, so the detail line says "required". RAM is needed
    // but not required, so its detail says "suggested". 1536.9 bytes divided by 1024 is about
    // 1.50, which shows as "1.5 KB".
    fConfig.AddBool(config::kReqDiskSpaceNeeded, true);
    fConfig.AddBool(config::kReqDiskSpaceRequired, true);
    BMessage amount;
    amount.AddDouble(config::kAmountValue, 1536.9);
    fConfig.AddMessage(config::kReqDiskSpaceAmount, &amount);
    fConfig.AddBool(config::kReqRamNeeded, true);
    fConfig.AddBool(config::kReqRamRequired, false);
    fConfig.AddInt32(config::kReqRamAmount, 64);
    fConfig.AddBool(config::kReqBootVolOnly, true);
    fConfig.AddBool(config::kReqRemovableVolOk, false);
    fConfig.AddBool(config::kReqSharedVolOk, true);
    // kOptSaveReplaced adds the "Replaced files moved to" line, naming the saved-files folder
    // passed to Header.
    fConfig.AddBool(config::kOptSaveReplaced, true);

    ExpectLines(WriteHeader(), {
                                   "VELQUOR",
                                   VersionLine(),
                                   "\thttps://velquor.org",
                                   "\tsupport@velquor.org",
                                   "",
                                   "APPLICATION",
                                   "\tApplication : Example %s",
                                   "\tVersion : 1.0",
                                   "\tRelease Date : 1 Jan 2001",
                                   "\tCompany : Example Co",
                                   "\tSupport Email : help@example.com",
                                   "",
                                   "ABOUT THIS SYSTEM",
                                   kSystemLine,
                                   kFreeSpaceLine,
                                   "",
                                   "INSTALLER REQUIREMENTS",
                                   "\tDisk Space Needed: Yes",
                                   "\t\tDisk spaced required: 1.5 KB",
                                   "\tPhysical RAM Needed: Yes",
                                   "\t\tRAM suggested: 64 MB",
                                   "\tBoot Volume Only: Yes",
                                   "\tRemovable Volume Allowed: No",
                                   "\tShared Volume Allowed: Yes",
                                   "\tShared Libraries:",
                                   "\tDependent Applications:",
                                   "",
                                   "INSTALLATION",
                                   "\tOn volume " + fVolume.Name() + ".",
                                   "\tIn folder /dest/Example.",
                                   "\tReplaced files moved to /dest/Example/Saved Files",
                                   "",
                                   kStartedLine,
                               });
}

TEST_F(LogTest, HeaderWithoutRequirementsOrSavingHasNoDetailLines)
{
    // With no requirement flags and no saving, every requirement reads "No", and the detail lines
    // and the replaced-files line are left out.
    ExpectLines(WriteHeader(), {
                                   "VELQUOR",
                                   VersionLine(),
                                   "\thttps://velquor.org",
                                   "\tsupport@velquor.org",
                                   "",
                                   "APPLICATION",
                                   "\tApplication : Example %s",
                                   "\tVersion : 1.0",
                                   "\tRelease Date : 1 Jan 2001",
                                   "\tCompany : Example Co",
                                   "\tSupport Email : help@example.com",
                                   "",
                                   "ABOUT THIS SYSTEM",
                                   kSystemLine,
                                   kFreeSpaceLine,
                                   "",
                                   "INSTALLER REQUIREMENTS",
                                   "\tDisk Space Needed: No",
                                   "\tPhysical RAM Needed: No",
                                   "\tBoot Volume Only: No",
                                   "\tRemovable Volume Allowed: No",
                                   "\tShared Volume Allowed: No",
                                   "\tShared Libraries:",
                                   "\tDependent Applications:",
                                   "",
                                   "INSTALLATION",
                                   "\tOn volume " + fVolume.Name() + ".",
                                   "\tIn folder /dest/Example.",
                                   "",
                                   kStartedLine,
                               });
}

TEST_F(LogTest, SuggestedDiskSpaceAndOddAmounts)
{
    fConfig.AddBool(config::kReqDiskSpaceNeeded, true);
    BMessage amount;
    // 5 × 1024 × 1024 bytes shows as "5.0 MB". kReqDiskSpaceRequired is not set, so the label is
    // "suggested".
    amount.AddDouble(config::kAmountValue, 5.0 * 1024 * 1024);
    fConfig.AddMessage(config::kReqDiskSpaceAmount, &amount);
    std::string text = WriteHeader();
    EXPECT_NE(text.find("\n\t\tDisk spaced suggested: 5.0 MB\n"), std::string::npos) << text;

    // Negative and NaN amounts are logged as "0.0 bytes". For 1e300 only the label is checked, not
    // the number.
    for (double odd : {-5.0, std::nan(""), 1e300}) {
        // Both replacements are needed because the header reads the amount from fConfig, not from
        // the local message.
        amount.ReplaceDouble(config::kAmountValue, odd);
        fConfig.ReplaceMessage(config::kReqDiskSpaceAmount, &amount);
        text = WriteHeader();
        EXPECT_NE(text.find("\n\t\tDisk spaced suggested: "), std::string::npos);
        if (odd <= 0 || std::isnan(odd)) {
            EXPECT_NE(text.find("Disk spaced suggested: 0.0 bytes\n"), std::string::npos) << text;
        }
    }

    // A missing amount reads as nothing.
    fConfig.RemoveName(config::kReqDiskSpaceAmount);
    EXPECT_NE(WriteHeader().find("Disk spaced suggested: 0.0 bytes\n"), std::string::npos);
}

TEST_F(LogTest, MissingProductFactsLeaveEmptyValues)
{
    // A config with only kOptLog set shows that each missing product fact gives an empty value
    // after its label, and that a null saved-files folder is accepted.
    InstallConfig bare;
    bare.AddBool(config::kOptLog, true);
    bare.OpenLog((fFolder / "Log").c_str());
    bare.Run().Log().Header(fVolume, "/x", nullptr);
    bare.CloseLog();
    std::string text = scratch::ReadFile(fFolder / "Log");
    EXPECT_NE(text.find("\n\tApplication : \n\tVersion : \n\tRelease Date : \n\tCompany : \n"
                        "\tSupport Email : \n"),
              std::string::npos)
        << text;
}

TEST_F(LogTest, NothingIsWrittenWithoutAnOpenLog)
{
    // Without OpenLog, Header writes nothing. Then, with kOptLog removed, OpenLog itself creates
    // no file either.
    fConfig.Run().Log().Header(fVolume, "/dest/Example", "");
    EXPECT_FALSE(scratch::Exists(fFolder / "Log"));

    fConfig.RemoveName(config::kOptLog);
    fConfig.OpenLog((fFolder / "Log").c_str());
    fConfig.Run().Log().Header(fVolume, "/dest/Example", "");
    EXPECT_FALSE(scratch::Exists(fFolder / "Log"));
}

TEST_F(LogTest, UnusableVolumeGivesEmptyNameAndNoFreeSpace)
{
    // A default-constructed BVolume is set to no device, so the free space falls back to 0.0 bytes
    // and the volume name to empty.
    BVolume none;
    fConfig.OpenLog((fFolder / "Log").c_str());
    fConfig.Run().Log().Header(none, "/dest/Example", "");
    fConfig.CloseLog();
    std::string text = scratch::ReadFile(fFolder / "Log");
    EXPECT_NE(text.find("\tFree Disk Space : 0.0 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tOn volume .\n"), std::string::npos) << text;
}

TEST(InstallConfigLog, DateTimeHasDateThenTimeWithSeconds)
{
    std::string text = RunLog::DateTime();
    EXPECT_TRUE(IsDateTime(text)) << text;
    EXPECT_FALSE(IsDateTime("7 Dec 2025 10:44 AM"));
    EXPECT_FALSE(IsDateTime("7 Dec 2025 10:4:05 AM"));
}

// The copy of the log a script asks for (--log) that cannot be written is named with the
// call that failed and why; the installation's own log is still written.
TEST_F(LogTest, AnExtraLogThatCannotBeWrittenIsNamedWithWhy)
{
    struct Case {
        int error;
        status_t status;
    };
    const std::string extra = fFolder / "extra.log";
    // Each case pairs the errno made to fail the open with the status whose text must appear in
    // the message.
    for (const Case& c : {Case{ENOSPC, B_DEVICE_FULL}, Case{EACCES, B_PERMISSION_DENIED},
                          Case{EROFS, B_READ_ONLY_DEVICE}}) {
        // Only opens of extra.log fail. Clear runs right after OpenLog so the fault cannot affect
        // the later checks or the next case.
        SystemFaults::Fail("open", c.error, "extra.log");
        fConfig.SetExtraLog(extra);
        testing::internal::CaptureStderr();
        fConfig.OpenLog((fFolder / "Log").c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        SystemFaults::Clear();
        // The message names the path twice: first as the log target, then inside the failing
        // call's text, followed by the status text for the errno.
        EXPECT_EQ(said, "Unable to write the log to " + extra + ": could not open '" + extra +
                            "': " + StatusText(c.status) + "\n");
        // The installation's own log still opens, and the extra file is never created.
        EXPECT_TRUE(fConfig.IsLogOpen());
        fConfig.CloseLog();
        EXPECT_FALSE(scratch::Exists(extra));
    }
}
