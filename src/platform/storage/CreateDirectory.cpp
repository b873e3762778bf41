#include "CreateDirectory.h"

#include "Path.h"
#include "SystemCalls.h"

#include <cerrno>
#include <sys/stat.h>

status_t create_directory(const char* path, mode_t mode)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string normal = BPath::Normalize(path);
    size_t position = 0;
    while (position != std::string::npos) {
        position = normal.find('/', position + 1);
        std::string part = normal.substr(0, position);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return B_NOT_A_DIRECTORY;
            continue;
        }
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return StatusFromErrno(errno);
    }
    struct stat st;
    if (stat(normal.c_str(), &st) != 0)
        return StatusFromErrno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
