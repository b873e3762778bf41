#include "SupportDefs.h"

std::string StatusText(status_t status)
{
    switch (status) {
    case B_OK:
        return "no error";
    case B_NO_MEMORY:
        return "out of memory";
    case B_IO_ERROR:
        return "input/output error";
    case B_PERMISSION_DENIED:
        return "permission denied";
    case B_BAD_VALUE:
        return "invalid argument";
    case B_BUSY:
        return "in use";
    case B_FILE_EXISTS:
        return "an entry of that name exists";
    case B_ENTRY_NOT_FOUND:
        return "no such file or folder";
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
    case B_UNSUPPORTED:
        return "not supported";
    case B_BAD_DATA:
        return "damaged data";
    default:
        return "unexpected error";
    }
}
