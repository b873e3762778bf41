// Scratch folders for tests. Every test program runs with HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, TMPDIR and VELQUOR_SYSTEM_ROOT pointed at a private scratch tree
// (set up before main by Scratch.cpp), so no test can touch the real home folder.
#pragma once

#include <string>

namespace scratch
{

// A fresh, empty folder below the process's scratch tree; removed with its contents
// when the object goes away. Not thread-safe to create concurrently from many threads.
class Dir
{
public:
    explicit Dir(const std::string& hint = "dir");
    ~Dir();
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    const std::string& Path() const { return fPath; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
    std::string fPath;
};

// The process-wide scratch tree's root, and the folders the environment points at.
std::string Root();
std::string Home();
std::string SystemRoot();
std::string Temp();

// Writes text to a file, creating parent folders; returns false on failure.
bool WriteFile(const std::string& path, const std::string& contents);
// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
// Whether a path exists without following a final symbolic link.
bool Exists(const std::string& path);

// The build folder and source folder, from the environment CTest sets (empty if unset).
std::string BuildDir();
std::string SourceDir();

} // namespace scratch
