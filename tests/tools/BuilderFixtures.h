// Helpers for the builder's tests: running velquor-build, staging the example package
// in a scratch folder, and describing folder trees for comparison.
#pragma once

#include "Scratch.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace builder_fixtures
{

namespace fs = std::filesystem;

struct RunResult {
    int status = -1; // exit status
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs velquor-build with the arguments, its output collected in files of work.
inline RunResult RunBuilder(const std::vector<std::string>& arguments, const scratch::Dir& work)
{
    std::string command = ShellQuoted(VELQUOR_BUILD_TOOL);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    const std::string outPath = work / ".run-out";
    const std::string errPath = work / ".run-err";
    command += " >" + ShellQuoted(outPath) + " 2>" + ShellQuoted(errPath);
    RunResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = scratch::ReadFile(outPath);
    result.err = scratch::ReadFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

// A copy of the example package as its build stages it: the program copied in as
// items/Example and the folder item's link made. Returns the manifest's path.
inline std::string StageExample(const std::string& stage)
{
    fs::copy(VELQUOR_EXAMPLE_SOURCE, stage, fs::copy_options::recursive);
    fs::copy_file(VELQUOR_EXAMPLE_PROGRAM, stage + "/items/Example");
    fs::create_symlink("Guide/Getting Started.txt", stage + "/items/Example Docs/Read Me First");
    return stage + "/manifest.json";
}

// Every entry below root (root itself as "."): kind and content, links as their targets.
inline std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    auto describe = [](const fs::path& path) {
        const fs::file_status status = fs::symlink_status(path);
        if (fs::is_symlink(status))
            return "link:" + fs::read_symlink(path).string();
        if (fs::is_directory(status))
            return std::string("folder");
        const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        return std::string(executable ? "exec:" : "file:") + scratch::ReadFile(path.string());
    };
    tree["."] = describe(root);
    if (fs::is_directory(fs::symlink_status(root))) {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            tree[fs::relative(entry.path(), root).string()] = describe(entry.path());
    }
    return tree;
}

} // namespace builder_fixtures
