/*
 * Small wrappers over process facts: the executable's folder, a change of the current folder, and
 * the login name.
 */
#include "LibProcessInfo.h"

#include "Path.h"
#include "ProcessFacts.h"

#include "LibFile.h"

#include <string>

bool LibGetWorkingDirectory(BPath& out)
{
    // out is unset first, so every failing path leaves it unset.
    out.Unset();
    std::string executable;
    if (GetExecutablePath(&executable) != B_OK)
        return false;
    BPath file(executable.c_str());
    return file.InitCheck() == B_OK && file.GetParent(&out) == B_OK;
}

bool LibChangeDirectory(const char* path)
{
    if (!LibExists(path))
        return false;
    return SetCurrentDirectory(path) == B_OK;
}

bool LibGetLogin(LibString& out)
{
    std::string name = LoginName();
    // An empty login name falls back to the password database's name.
    if (name.empty())
        name = PasswordName();
    out = name.c_str();
    return !name.empty();
}
