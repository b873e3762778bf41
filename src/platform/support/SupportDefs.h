// Fixed-width types and status codes of the platform layer, with the widths and values
// the stored formats were written with. Every layer includes this instead of host types.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef uint32 type_code;
typedef int64 bigtime_t;
typedef int32 thread_id;
typedef int32 dev_t32; // device number as stored in an entry_ref (32 bits on disk)
typedef int64 ino_t64; // inode number as stored in an entry_ref

// Status codes. Values follow the BeOS error numbering so that logs and diagnostics
// read the same; only their sign and identity matter to callers.
enum : status_t {
    B_OK = 0,
    B_NO_ERROR = 0,
    B_GENERAL_ERROR_BASE = INT32_MIN,
    B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,
    B_IO_ERROR = B_GENERAL_ERROR_BASE + 1,
    B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 2,
    B_BAD_INDEX = B_GENERAL_ERROR_BASE + 3,
    B_BAD_TYPE = B_GENERAL_ERROR_BASE + 4,
    B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5,
    B_MISMATCHED_VALUES = B_GENERAL_ERROR_BASE + 6,
    B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 7,
    B_NAME_IN_USE = B_GENERAL_ERROR_BASE + 8,
    B_TIMED_OUT = B_GENERAL_ERROR_BASE + 9,
    B_INTERRUPTED = B_GENERAL_ERROR_BASE + 10,
    B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 11,
    B_CANCELED = B_GENERAL_ERROR_BASE + 12,
    B_NO_INIT = B_GENERAL_ERROR_BASE + 13,
    B_BUSY = B_GENERAL_ERROR_BASE + 14,
    B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 15,
    B_BAD_DATA = B_GENERAL_ERROR_BASE + 16,
    B_ERROR = -1,

    B_APP_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x3000,
    B_BAD_THREAD_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x100 + 0,
    B_BAD_REPLY = B_APP_ERROR_BASE + 0,
    B_DUPLICATE_REPLY = B_APP_ERROR_BASE + 1,
    B_MESSAGE_TO_SELF = B_APP_ERROR_BASE + 2,
    B_BAD_HANDLER = B_APP_ERROR_BASE + 3,
    B_ALREADY_RUNNING = B_APP_ERROR_BASE + 4,
    B_LAUNCH_FAILED = B_APP_ERROR_BASE + 5,
    B_AMBIGUOUS_APP_LAUNCH = B_APP_ERROR_BASE + 6,
    B_UNKNOWN_MIME_TYPE = B_APP_ERROR_BASE + 7,
    B_BAD_SCRIPT_SYNTAX = B_APP_ERROR_BASE + 8,
    B_LAUNCH_FAILED_NO_RESOLVE_LINK = B_APP_ERROR_BASE + 9,
    B_LAUNCH_FAILED_EXECUTABLE = B_APP_ERROR_BASE + 10,
    B_LAUNCH_FAILED_APP_NOT_FOUND = B_APP_ERROR_BASE + 11,
    B_LAUNCH_FAILED_APP_IN_TRASH = B_APP_ERROR_BASE + 12,
    B_LAUNCH_FAILED_NO_PREFERRED_APP = B_APP_ERROR_BASE + 13,
    B_LAUNCH_FAILED_FILES_APP_NOT_FOUND = B_APP_ERROR_BASE + 14,
    B_BAD_MIME_SNIFFER_RULE = B_APP_ERROR_BASE + 15,
    B_NOT_A_MESSAGE = B_APP_ERROR_BASE + 16,
    B_SHUTDOWN_CANCELLED = B_APP_ERROR_BASE + 17,
    B_SHUTTING_DOWN = B_APP_ERROR_BASE + 18,

    B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000,
    B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0,
    B_FILE_NOT_FOUND = B_STORAGE_ERROR_BASE + 1, // deprecated alias kept for old callers
    B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 2,
    B_ENTRY_NOT_FOUND = B_STORAGE_ERROR_BASE + 3,
    B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 4,
    B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 5,
    B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 6,
    B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 7,
    B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 8,
    B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 9,
    B_NO_MORE_FDS = B_STORAGE_ERROR_BASE + 10,
    B_CROSS_DEVICE_LINK = B_STORAGE_ERROR_BASE + 11,
    B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 12,
    B_BUSTED_PIPE = B_STORAGE_ERROR_BASE + 13,
    B_UNSUPPORTED = B_STORAGE_ERROR_BASE + 14,
    B_PARTITION_TOO_SMALL = B_STORAGE_ERROR_BASE + 15,
};

// The status in words, for messages shown to the user or written to a log ("no space left
// on the volume"); never a number, also for a code that is not one of the above.
std::string StatusText(status_t status);

#ifndef B_FILE_NAME_LENGTH
#define B_FILE_NAME_LENGTH 256
#endif
#ifndef B_PATH_NAME_LENGTH
#define B_PATH_NAME_LENGTH 1024
#endif
#define B_MIME_TYPE_LENGTH 240
#define B_INFINITE_TIMEOUT (INT64_MAX)

// Four-character code as a BeOS compiler would read 'ABCD'.
constexpr uint32 FourCC(const char (&code)[5])
{
    return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) |
           (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}
