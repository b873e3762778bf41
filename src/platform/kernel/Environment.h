// Environment: the process's environment variables and the facts of the user it runs
// as. Reads may come from any thread; Set changes the process-wide environment and must
// not race with other threads reading it (set before starting threads).
#pragma once

#include "SupportDefs.h"

#include <string>

class Environment
{
public:
    // The variable's value; false, value untouched, when it is not set (an empty value
    // is set).
    static bool Get(const char* name, std::string* value);
    // The variable's value, or "" when it is not set.
    static std::string Value(const char* name);
    // Sets the variable; without overwrite an existing value stays. B_OK or the error.
    static status_t Set(const char* name, const char* value, bool overwrite = true);

    // The home folder the password database gives the user the process runs as (real
    // user id); empty when there is none.
    static std::string UserDatabaseHome();
};
