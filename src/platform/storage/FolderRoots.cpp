/*
 * Derives the roots from the environment on every call, with nothing cached. EnvironmentFolder is
 * the common filter: unset, empty or relative values become "", and callers fall back to defaults.
 */
#include "FolderRoots.h"

#include "Environment.h"
#include "Path.h"

std::string EnvironmentFolder(const char* name)
{
    std::string value;
    return Environment::Get(name, &value) && !value.empty() && value[0] == '/'
               ? BPath::Normalize(value)
               : std::string();
}

std::string JoinFolder(const std::string& folder, const std::string& relative)
{
    if (relative.empty())
        return folder;
    // Avoids a doubled slash at the root: JoinFolder("/", "tmp") is "/tmp", JoinFolder("/a", "b")
    // is "/a/b".
    return folder == "/" ? "/" + relative : folder + "/" + relative;
}

std::string PlatformDataFolder()
{
    std::string data = EnvironmentFolder("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/')
        data = JoinFolder(HomeFolder(), ".local/share");
    return JoinFolder(data, "velquor");
}

std::string SystemRoot()
{
    std::string root = EnvironmentFolder("VELQUOR_SYSTEM_ROOT");
    return root.empty() ? "/" : root;
}

std::string HomeFolder()
{
    std::string home = EnvironmentFolder("HOME");
    if (!home.empty())
        return home;
    // When HOME is unusable, the user database's home is taken only if it is absolute; otherwise
    // the home is "/".
    std::string database = Environment::UserDatabaseHome();
    if (!database.empty() && database[0] == '/')
        return BPath::Normalize(database);
    return "/";
}
