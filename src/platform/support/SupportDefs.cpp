#include "SupportDefs.h"

std::string StatusText(status_t status)
{
    switch (status) {
    case B_OK:
        return "no error";
    case B_ERROR:
        return "the operation failed";

    case B_NO_MEMORY:
        return "out of memory";
    case B_IO_ERROR:
        return "input/output error";
    case B_PERMISSION_DENIED:
        return "permission denied";
    case B_BAD_INDEX:
        return "index out of range";
    case B_BAD_TYPE:
        return "wrong type of data";
    case B_BAD_VALUE:
        return "invalid argument";
    case B_MISMATCHED_VALUES:
        return "values that do not match";
    case B_NAME_NOT_FOUND:
        return "no such name";
    case B_NAME_IN_USE:
        return "name already in use";
    case B_TIMED_OUT:
        return "timed out";
    case B_INTERRUPTED:
        return "interrupted";
    case B_WOULD_BLOCK:
        return "not ready yet, try again";
    case B_CANCELED:
        return "cancelled";
    case B_NO_INIT:
        return "not set up";
    case B_BUSY:
        return "in use";
    case B_NOT_ALLOWED:
        return "not allowed";
    case B_BAD_DATA:
        return "damaged data";

    case B_BAD_THREAD_ID:
        return "no such thread";
    case B_BAD_REPLY:
        return "unusable reply";
    case B_DUPLICATE_REPLY:
        return "the message was already answered";
    case B_MESSAGE_TO_SELF:
        return "a message to the thread that would have to answer it";
    case B_BAD_HANDLER:
        return "no such message handler";
    case B_ALREADY_RUNNING:
        return "the program is already running";
    case B_LAUNCH_FAILED:
        return "the program could not be started";
    case B_AMBIGUOUS_APP_LAUNCH:
        return "more than one program could be meant";
    case B_UNKNOWN_MIME_TYPE:
        return "unknown file type";
    case B_BAD_SCRIPT_SYNTAX:
        return "script not understood";
    case B_LAUNCH_FAILED_NO_RESOLVE_LINK:
        return "the program's link leads nowhere";
    case B_LAUNCH_FAILED_EXECUTABLE:
        return "the file cannot be run";
    case B_LAUNCH_FAILED_APP_NOT_FOUND:
        return "the program was not found";
    case B_LAUNCH_FAILED_APP_IN_TRASH:
        return "the program is in the Trash";
    case B_LAUNCH_FAILED_NO_PREFERRED_APP:
        return "no program is set to open this kind of file";
    case B_LAUNCH_FAILED_FILES_APP_NOT_FOUND:
        return "the program that opens this file was not found";
    case B_BAD_MIME_SNIFFER_RULE:
        return "file type rule not understood";
    case B_NOT_A_MESSAGE:
        return "not a message";
    case B_SHUTDOWN_CANCELLED:
        return "the shutdown was cancelled";
    case B_SHUTTING_DOWN:
        return "the system is shutting down";

    case B_FILE_ERROR:
        return "file not usable";
    case B_FILE_NOT_FOUND:
    case B_ENTRY_NOT_FOUND:
        return "no such file or folder";
    case B_FILE_EXISTS:
        return "an entry of that name exists";
    case B_NAME_TOO_LONG:
        return "name too long";
    case B_NOT_A_DIRECTORY:
        return "not a folder";
    case B_DIRECTORY_NOT_EMPTY:
        return "folder not empty";
    case B_DEVICE_FULL:
        return "no space left on the volume";
    case B_READ_ONLY_DEVICE:
        return "read-only volume";
    case B_IS_A_DIRECTORY:
        return "is a folder";
    case B_NO_MORE_FDS:
        return "too many open files";
    case B_CROSS_DEVICE_LINK:
        return "on another volume";
    case B_LINK_LIMIT:
        return "too many symbolic links";
    case B_BUSTED_PIPE:
        return "the other end of the pipe is closed";
    case B_UNSUPPORTED:
        return "not supported";
    case B_PARTITION_TOO_SMALL:
        return "the partition is too small";

    default:
        // A code of no kit of ours (a result passed through from elsewhere): still words.
        return "unexpected error";
    }
}
