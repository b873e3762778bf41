/*
 * Creates one private scratch tree per process and points HOME, the XDG config and data folders,
 * TMPDIR and VELQUOR_SYSTEM_ROOT at it, overwriting any inherited values. The tree lives in a
 * function-local static reached through TheTree, and is removed at exit unless
 * VELQUOR_KEEP_SCRATCH is set. Dir folders are made inside its root.
 */
#include "Scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace scratch
{
namespace
{

// mkdtemp replaces the six X's in place and creates the folder, e.g. parent /tmp and hint run give
// /tmp/run-a1B2c3. Failure aborts, since no test can run without a folder.
std::string MakeTemp(const std::string& parent, const std::string& hint)
{
    std::string pattern = parent + "/" + hint + "-XXXXXX";
    std::string buffer = pattern;
    if (mkdtemp(buffer.data()) == nullptr)
        std::abort();
    return buffer;
}

struct Tree {
    std::string root, home, config, data, temp, system;

    Tree()
    {
        const char* base = std::getenv("VELQUOR_TEST_SCRATCH");
        std::string parent = base != nullptr ? base : "/tmp";
        fs::create_directories(parent);
        root = MakeTemp(parent, "velquor-test");
        home = root + "/home";
        config = home + "/.config";
        data = home + "/.local/share";
        temp = root + "/tmp";
        system = root + "/system";
        for (const auto& dir : {home, config, data, temp, system})
            fs::create_directories(dir);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        setenv("VELQUOR_SYSTEM_ROOT", system.c_str(), 1);
    }

    ~Tree()
    {
        if (std::getenv("VELQUOR_KEEP_SCRATCH") == nullptr) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    }
};

// A function-local static is built on its first call, so a static object in another file that
// calls this early still finds the environment set up.
Tree& TheTree()
{
    static Tree tree;
    return tree;
}

// Set the environment up before any test (or static object of a test) runs.
[[maybe_unused]] const Tree& kEarly = TheTree();

} // namespace

Dir::Dir(const std::string& hint) : fPath(MakeTemp(TheTree().root, hint)) {}

Dir::~Dir()
{
    std::error_code ignored;
    fs::remove_all(fPath, ignored);
}

std::string Root()
{
    return TheTree().root;
}
std::string Home()
{
    return TheTree().home;
}
std::string SystemRoot()
{
    return TheTree().system;
}
std::string Temp()
{
    return TheTree().temp;
}

bool WriteFile(const std::string& path, const std::string& contents)
{
    std::error_code ignored;
    // Errors from creating the parent folder are ignored here; they surface through the stream's
    // state instead.
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    std::error_code ignored;
    // symlink_status does not follow the final link, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::string BuildDir()
{
    const char* dir = std::getenv("VELQUOR_BUILD_DIR");
    return dir != nullptr ? dir : "";
}

std::string SourceDir()
{
    const char* dir = std::getenv("VELQUOR_SOURCE_DIR");
    return dir != nullptr ? dir : "";
}

} // namespace scratch
