#include "CreateDirectory.h"

#include "Path.h"
#include "SystemCalls.h"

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
        if (SystemCalls::GetStat(part.c_str(), &st) == B_OK) {
            if (!S_ISDIR(st.st_mode))
                return B_NOT_A_DIRECTORY;
            continue;
        }
        status_t status = SystemCalls::MakeFolder(part.c_str(), mode);
        if (status != B_OK && status != B_FILE_EXISTS)
            return status;
    }
    struct stat st;
    status_t status = SystemCalls::GetStat(normal.c_str(), &st);
    if (status != B_OK)
        return status;
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
