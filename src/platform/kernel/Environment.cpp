/*
 * Reads and sets environment variables through the C library and reads the user's home from the
 * password database. Value builds on Get, and Set reports a failure through
 * SystemCalls::LastError.
 */
#include "Environment.h"

#include "SystemCalls.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

bool Environment::Get(const char* name, std::string* value)
{
    if (name == nullptr)
        return false;
    const char* found = getenv(name);
    if (found == nullptr)
        return false;
    // A null value pointer turns Get into a presence test.
    if (value != nullptr)
        *value = found;
    return true;
}

std::string Environment::Value(const char* name)
{
    std::string value;
    Get(name, &value);
    return value;
}

status_t Environment::Set(const char* name, const char* value, bool overwrite)
{
    if (name == nullptr || value == nullptr)
        return B_BAD_VALUE;
    return setenv(name, value, overwrite ? 1 : 0) == 0 ? B_OK : SystemCalls::LastError();
}

std::string Environment::UserDatabaseHome()
{
    // This uses the real user id and the password database, not HOME.
    struct passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr)
        return std::string();
    return entry->pw_dir;
}
