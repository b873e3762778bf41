/*
 * Turns a status code into a short English phrase. It scans a fixed, compile-time table of code
 * and words pairs in order and returns the words of the first matching row. A code not in the
 * table gets one general phrase instead. Each call builds a new std::string from the chosen words,
 * so callers may keep or change the result freely.
 */
#include "SupportDefs.h"

namespace
{

// One row of the table: a status code and the words shown for it.
struct StatusWords {
    status_t status;
    const char* words;
};

// The words of every status of the kits; a code of no kit of ours (a result passed
// through from elsewhere) still gets words.
constexpr StatusWords kWords[] = {
    {B_OK, "no error"},
    {B_ERROR, "the operation failed"},
    {B_NO_MEMORY, "out of memory"},
    {B_IO_ERROR, "input/output error"},
    {B_PERMISSION_DENIED, "permission denied"},
    {B_BAD_INDEX, "index out of range"},
    {B_BAD_TYPE, "wrong type of data"},
    {B_BAD_VALUE, "invalid argument"},
    {B_MISMATCHED_VALUES, "values that do not match"},
    {B_NAME_NOT_FOUND, "no such name"},
    {B_NAME_IN_USE, "name already in use"},
    {B_TIMED_OUT, "timed out"},
    {B_INTERRUPTED, "interrupted"},
    {B_WOULD_BLOCK, "not ready yet, try again"},
    {B_CANCELED, "cancelled"},
    {B_NO_INIT, "not set up"},
    {B_BUSY, "in use"},
    {B_NOT_ALLOWED, "not allowed"},
    {B_BAD_DATA, "damaged data"},
    {B_BAD_THREAD_ID, "no such thread"},
    {B_BAD_REPLY, "unusable reply"},
    {B_DUPLICATE_REPLY, "the message was already answered"},
    {B_MESSAGE_TO_SELF, "a message to the thread that would have to answer it"},
    {B_BAD_HANDLER, "no such message handler"},
    {B_ALREADY_RUNNING, "the program is already running"},
    {B_LAUNCH_FAILED, "the program could not be started"},
    {B_AMBIGUOUS_APP_LAUNCH, "more than one program could be meant"},
    {B_UNKNOWN_MIME_TYPE, "unknown file type"},
    {B_BAD_SCRIPT_SYNTAX, "script not understood"},
    {B_LAUNCH_FAILED_NO_RESOLVE_LINK, "the program's link leads nowhere"},
    {B_LAUNCH_FAILED_EXECUTABLE, "the file cannot be run"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "the program was not found"},
    {B_LAUNCH_FAILED_APP_IN_TRASH, "the program is in the Trash"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "no program is set to open this kind of file"},
    {B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "the program that opens this file was not found"},
    {B_BAD_MIME_SNIFFER_RULE, "file type rule not understood"},
    {B_NOT_A_MESSAGE, "not a message"},
    {B_SHUTDOWN_CANCELLED, "the shutdown was cancelled"},
    {B_SHUTTING_DOWN, "the system is shutting down"},
    {B_FILE_ERROR, "file not usable"},
    {B_FILE_NOT_FOUND, "no such file or folder"},
    {B_ENTRY_NOT_FOUND, "no such file or folder"},
    {B_FILE_EXISTS, "an entry of that name exists"},
    {B_NAME_TOO_LONG, "name too long"},
    {B_NOT_A_DIRECTORY, "not a folder"},
    {B_DIRECTORY_NOT_EMPTY, "folder not empty"},
    {B_DEVICE_FULL, "no space left on the volume"},
    {B_READ_ONLY_DEVICE, "read-only volume"},
    {B_IS_A_DIRECTORY, "is a folder"},
    {B_NO_MORE_FDS, "too many open files"},
    {B_CROSS_DEVICE_LINK, "on another volume"},
    {B_LINK_LIMIT, "too many symbolic links"},
    {B_BUSTED_PIPE, "the other end of the pipe is closed"},
    {B_UNSUPPORTED, "not supported"},
    {B_PARTITION_TOO_SMALL, "the partition is too small"},
};

// Words for any code missing from the table, so StatusText never returns an empty or numeric text.
constexpr const char* kUnexpected = "unexpected error";

} // namespace

// B_NO_ERROR equals B_OK, so it gets "no error". B_FILE_NOT_FOUND and B_ENTRY_NOT_FOUND are
// different codes with the same words, so the text alone cannot tell them apart.
std::string StatusText(status_t status)
{
    // Linear scan over the table; row order would matter only if two rows held the same code.
    for (const StatusWords& entry : kWords) {
        if (entry.status == status)
            return entry.words;
    }
    // Reached for codes such as 42 or B_GENERAL_ERROR_BASE + 17, which no row holds.
    return kUnexpected;
}
