#include "Configuration.h"

#include <cstring>

namespace config
{

const char* LeafOf(const char* path)
{
    if (path == nullptr)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace config
