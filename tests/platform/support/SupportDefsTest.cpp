/*
 * Tests StatusText and StatusFromErrno. Every status code in kDefinedCodes must read as words of
 * its own, codes outside that table all read as one fallback text, and every errno from 0 to 199
 * maps into the table. IsWords is the shared check that a text has a letter and no digit, so no
 * message shows a bare number.
 */
#include "SupportDefs.h"
#include "SystemCalls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <map>
#include <string>

namespace
{

// Every status code the platform defines, with its name for the failure messages.
const std::map<status_t, const char*> kDefinedCodes = {
    {B_OK, "B_OK"},
    {B_ERROR, "B_ERROR"},
    {B_NO_MEMORY, "B_NO_MEMORY"},
    {B_IO_ERROR, "B_IO_ERROR"},
    {B_PERMISSION_DENIED, "B_PERMISSION_DENIED"},
    {B_BAD_INDEX, "B_BAD_INDEX"},
    {B_BAD_TYPE, "B_BAD_TYPE"},
    {B_BAD_VALUE, "B_BAD_VALUE"},
    {B_MISMATCHED_VALUES, "B_MISMATCHED_VALUES"},
    {B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND"},
    {B_NAME_IN_USE, "B_NAME_IN_USE"},
    {B_TIMED_OUT, "B_TIMED_OUT"},
    {B_INTERRUPTED, "B_INTERRUPTED"},
    {B_WOULD_BLOCK, "B_WOULD_BLOCK"},
    {B_CANCELED, "B_CANCELED"},
    {B_NO_INIT, "B_NO_INIT"},
    {B_BUSY, "B_BUSY"},
    {B_NOT_ALLOWED, "B_NOT_ALLOWED"},
    {B_BAD_DATA, "B_BAD_DATA"},
    {B_BAD_THREAD_ID, "B_BAD_THREAD_ID"},
    {B_BAD_REPLY, "B_BAD_REPLY"},
    {B_DUPLICATE_REPLY, "B_DUPLICATE_REPLY"},
    {B_MESSAGE_TO_SELF, "B_MESSAGE_TO_SELF"},
    {B_BAD_HANDLER, "B_BAD_HANDLER"},
    {B_ALREADY_RUNNING, "B_ALREADY_RUNNING"},
    {B_LAUNCH_FAILED, "B_LAUNCH_FAILED"},
    {B_AMBIGUOUS_APP_LAUNCH, "B_AMBIGUOUS_APP_LAUNCH"},
    {B_UNKNOWN_MIME_TYPE, "B_UNKNOWN_MIME_TYPE"},
    {B_BAD_SCRIPT_SYNTAX, "B_BAD_SCRIPT_SYNTAX"},
    {B_LAUNCH_FAILED_NO_RESOLVE_LINK, "B_LAUNCH_FAILED_NO_RESOLVE_LINK"},
    {B_LAUNCH_FAILED_EXECUTABLE, "B_LAUNCH_FAILED_EXECUTABLE"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "B_LAUNCH_FAILED_APP_NOT_FOUND"},
    {B_LAUNCH_FAILED_APP_IN_TRASH, "B_LAUNCH_FAILED_APP_IN_TRASH"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "B_LAUNCH_FAILED_NO_PREFERRED_APP"},
    {B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "B_LAUNCH_FAILED_FILES_APP_NOT_FOUND"},
    {B_BAD_MIME_SNIFFER_RULE, "B_BAD_MIME_SNIFFER_RULE"},
    {B_NOT_A_MESSAGE, "B_NOT_A_MESSAGE"},
    {B_SHUTDOWN_CANCELLED, "B_SHUTDOWN_CANCELLED"},
    {B_SHUTTING_DOWN, "B_SHUTTING_DOWN"},
    {B_FILE_ERROR, "B_FILE_ERROR"},
    {B_FILE_NOT_FOUND, "B_FILE_NOT_FOUND"},
    {B_FILE_EXISTS, "B_FILE_EXISTS"},
    {B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND"},
    {B_NAME_TOO_LONG, "B_NAME_TOO_LONG"},
    {B_NOT_A_DIRECTORY, "B_NOT_A_DIRECTORY"},
    {B_DIRECTORY_NOT_EMPTY, "B_DIRECTORY_NOT_EMPTY"},
    {B_DEVICE_FULL, "B_DEVICE_FULL"},
    {B_READ_ONLY_DEVICE, "B_READ_ONLY_DEVICE"},
    {B_IS_A_DIRECTORY, "B_IS_A_DIRECTORY"},
    {B_NO_MORE_FDS, "B_NO_MORE_FDS"},
    {B_CROSS_DEVICE_LINK, "B_CROSS_DEVICE_LINK"},
    {B_LINK_LIMIT, "B_LINK_LIMIT"},
    {B_BUSTED_PIPE, "B_BUSTED_PIPE"},
    {B_UNSUPPORTED, "B_UNSUPPORTED"},
    {B_PARTITION_TOO_SMALL, "B_PARTITION_TOO_SMALL"},
};

// The words a code of no kit gets.
const std::string kFallback = StatusText(INT32_MIN + 0x7fff);

// Casting to unsigned char keeps characters above 127 from reaching isdigit as negative values,
// which the C library does not accept.
bool HasDigit(const std::string& text)
{
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

// Words a user can read: not empty, no digits, and at least one letter.
bool IsWords(const std::string& text)
{
    // The letter flag stays true once set, so an empty text, one without any letter and one with a
    // digit anywhere all fail.
    bool letter = false;
    for (char c : text)
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
    return letter && !HasDigit(text);
}

} // namespace

TEST(StatusText, EveryDefinedCodeHasItsOwnWords)
{
    // The map is ordered by code, so codes are checked from the lowest up; name only labels the
    // failure messages.
    for (const auto& [code, name] : kDefinedCodes) {
        std::string text = StatusText(code);
        EXPECT_TRUE(IsWords(text)) << name << ": \"" << text << "\"";
        // Matching kFallback would mean the code fell through to the unknown-code text.
        EXPECT_NE(text, kFallback) << name << " has only the words of an unknown code";
    }
}

TEST(StatusText, DifferentFailuresReadDifferently)
{
    // The same words for two codes is right only where the codes mean the same thing.
    std::map<std::string, const char*> seen;
    for (const auto& [code, name] : kDefinedCodes) {
        if (code == B_FILE_NOT_FOUND)
            continue; // the old name of a missing entry, worded as B_ENTRY_NOT_FOUND
        // emplace keeps the first code to claim a text and returns its entry, so a repeat names
        // both codes in the message.
        auto [at, fresh] = seen.emplace(StatusText(code), name);
        EXPECT_TRUE(fresh) << name << " reads as " << at->second << ": \"" << at->first << "\"";
    }
    // The one skipped code must read exactly like B_ENTRY_NOT_FOUND.
    EXPECT_EQ(StatusText(B_FILE_NOT_FOUND), StatusText(B_ENTRY_NOT_FOUND));
}

TEST(StatusText, UnknownCodesStillReadAsWords)
{
    // None of these eight codes is in the table, whether far outside every kit or an offset from a
    // kit base, and each must read as kFallback.
    for (status_t code : {status_t(-2), status_t(1), status_t(42), status_t(INT32_MAX),
                          status_t(B_GENERAL_ERROR_BASE + 17), status_t(B_APP_ERROR_BASE + 99),
                          status_t(B_STORAGE_ERROR_BASE + 16), status_t(-12345678)}) {
        std::string text = StatusText(code);
        EXPECT_TRUE(IsWords(text)) << code << ": \"" << text << "\"";
        EXPECT_EQ(text, kFallback) << code;
    }
    // kFallback is computed once at start-up and pinned here to its exact words.
    EXPECT_EQ(kFallback, "unexpected error");
}

TEST(StatusText, KeepsTheWordsMessagesAlreadyShow)
{
    // These four texts are fixed word for word.
    EXPECT_EQ(StatusText(B_DEVICE_FULL), "no space left on the volume");
    EXPECT_EQ(StatusText(B_PERMISSION_DENIED), "permission denied");
    EXPECT_EQ(StatusText(B_ENTRY_NOT_FOUND), "no such file or folder");
    EXPECT_EQ(StatusText(B_OK), "no error");
}

TEST(StatusFromErrno, EveryHostErrorBecomesACodeWithWords)
{
    // Whatever the host reports, the message built from it reads as words.
    for (int error = 0; error < 200; error++) {
        // count(status) == 1 requires the result to be a listed code, never an unlisted value that
        // would read as kFallback.
        status_t status = StatusFromErrno(error);
        std::string text = StatusText(status);
        EXPECT_TRUE(IsWords(text)) << "errno " << error << ": \"" << text << "\"";
        EXPECT_EQ(kDefinedCodes.count(status), 1u) << "errno " << error;
    }
}

TEST(StatusFromErrno, MapsTheErrorsFileOperationsMeet)
{
    EXPECT_EQ(StatusFromErrno(0), B_OK);
    EXPECT_EQ(StatusFromErrno(ENOENT), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(StatusFromErrno(EACCES), B_PERMISSION_DENIED);
    // Two host errors can share a code: EACCES and EPERM both give B_PERMISSION_DENIED, and ENOSPC
    // and EDQUOT both give B_DEVICE_FULL.
    EXPECT_EQ(StatusFromErrno(EPERM), B_PERMISSION_DENIED);
    EXPECT_EQ(StatusFromErrno(ENOSPC), B_DEVICE_FULL);
    EXPECT_EQ(StatusFromErrno(EDQUOT), B_DEVICE_FULL);
    EXPECT_EQ(StatusFromErrno(EROFS), B_READ_ONLY_DEVICE);
    EXPECT_EQ(StatusFromErrno(EXDEV), B_CROSS_DEVICE_LINK);
    EXPECT_EQ(StatusFromErrno(ENOTEMPTY), B_DIRECTORY_NOT_EMPTY);
    EXPECT_EQ(StatusFromErrno(EEXIST), B_FILE_EXISTS);
    EXPECT_EQ(StatusFromErrno(ELOOP), B_LINK_LIMIT);
    // An error with no code of its own is a failure, never success.
    EXPECT_EQ(StatusFromErrno(EDOM), B_ERROR);
}
