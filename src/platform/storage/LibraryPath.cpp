#include "LibraryPath.h"

#include "Environment.h"
#include "FindDirectory.h"
#include "SystemCalls.h"
#include "WholeFile.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr const char* kVariable = "LIBRARY_PATH";
constexpr const char* kApplicationFolder = "%A/lib";
constexpr const char* kDefaultFolders[] = {"/lib", "/usr/lib", "/lib/x86_64-linux-gnu",
                                           "/usr/lib/x86_64-linux-gnu"};
// Include chains deeper than this are taken as a loop.
constexpr int kMaxIncludeDepth = 8;
// Configuration files are small; anything past this is not read.
constexpr std::streamsize kMaxConfigBytes = 1 << 20;
constexpr size_t kMaxFolders = 1024;

// rootPath + an absolute path, without doubling the separator.
std::string UnderRoot(const std::string& root, const std::string& path)
{
    if (root == "/" || root.empty())
        return path;
    return root + path;
}

void AddFolder(std::vector<std::string>* folders, std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folders->size() >= kMaxFolders)
        return;
    if (std::find(folders->begin(), folders->end(), folder) == folders->end())
        folders->push_back(std::move(folder));
}

std::vector<std::string> SplitWords(std::string_view line, std::string_view separators)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Reads one configuration file (its path is on the host, already under the root);
// folders are named as the loader sees them and placed under the root.
void ReadConfig(const std::string& root, const std::string& file, int depth,
                std::vector<std::string>* folders)
{
    if (depth > kMaxIncludeDepth)
        return;
    std::string text;
    if (WholeFile::ReadStart(file, size_t(kMaxConfigBytes), &text) != B_OK)
        return;

    std::string directory = file.substr(0, file.rfind('/'));
    for (const std::string& rawLine : SplitWords(text, "\n")) {
        std::string_view line(rawLine);
        size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string> words = SplitWords(line, " \t\r");
        if (words.empty())
            continue;
        if (words[0] == "hwcap")
            continue;
        if (words[0] == "include") {
            for (size_t i = 1; i < words.size(); i++) {
                // A relative pattern is taken against the including file's folder.
                std::string pattern =
                    words[i][0] == '/' ? UnderRoot(root, words[i]) : directory + "/" + words[i];
                std::vector<std::string> matches;
                if (SystemCalls::MatchPaths(pattern.c_str(), &matches) == B_OK) {
                    for (const std::string& match : matches)
                        ReadConfig(root, match, depth + 1, folders);
                }
            }
            continue;
        }
        for (const std::string& word : words) {
            for (const std::string& folder : SplitWords(word, ",:")) {
                if (folder[0] == '/')
                    AddFolder(folders, UnderRoot(root, folder));
            }
        }
    }
}

} // namespace

std::vector<std::string> LoaderSearchFoldersUnder(const std::string& root)
{
    std::vector<std::string> folders;
    ReadConfig(root, UnderRoot(root, "/etc/ld.so.conf"), 0, &folders);
    for (const char* folder : kDefaultFolders)
        AddFolder(&folders, UnderRoot(root, folder));
    return folders;
}

std::vector<std::string> LoaderSearchFolders()
{
    std::string root = SystemRoot();
    std::vector<std::string> folders = LoaderSearchFoldersUnder(root);
    if (UnderRoot(root, "/") != "/") {
        for (const std::string& folder : LoaderSearchFoldersUnder("/"))
            AddFolder(&folders, folder);
    }
    return folders;
}

std::string DefaultLibraryPath()
{
    std::string value = kApplicationFolder;
    for (const std::string& folder : LoaderSearchFolders())
        value += ":" + folder;
    return value;
}

bool SeedLibraryPath()
{
    std::string current;
    if (!Environment::Get(kVariable, &current))
        return Environment::Set(kVariable, DefaultLibraryPath().c_str(), false) == B_OK;

    // On this platform the variable is also the compiler's link-time search path and may
    // be set to anything; the loader's folders are added after what it holds, and the
    // application folder is put first, where the library check expects to skip it.
    std::string value = current;
    std::vector<std::string> present = SplitWords(value, ":");
    bool changed = false;
    if (present.empty() || present.front() != kApplicationFolder) {
        value = value.empty() ? std::string(kApplicationFolder)
                              : std::string(kApplicationFolder) + ":" + value;
        changed = true;
    }
    for (const std::string& folder : LoaderSearchFolders()) {
        if (std::find(present.begin(), present.end(), folder) == present.end()) {
            value += ":" + folder;
            changed = true;
        }
    }
    return changed && Environment::Set(kVariable, value.c_str()) == B_OK;
}
