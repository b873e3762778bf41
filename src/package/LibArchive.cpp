#include "LibArchive.h"

#include "Entry.h"
#include "Path.h"
#include "Process.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The tool's answer when none of the given names matched.
constexpr int kUnzipNothingMatched = 11;
// Warnings only: the archive was processed completely.
constexpr int kUnzipWarnings = 1;

// Patterns (the tool's own syntax, where "\\" is one backslash) matching every entry
// name that is absolute or climbs out through a ".." component.
const char* const kUnsafeEntryPatterns[] = {
    "/*",      "\\\\*",  "..",        "../*",      "..\\\\*",      "*/..",
    "*\\\\..", "*/../*", "*/..\\\\*", "*\\\\../*", "*\\\\..\\\\*",
};

bool HasWildcard(const char* text)
{
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '*' || *c == '?' || *c == '[')
            return true;
    }
    return false;
}

// Runs the tool and answers its exit status, or -1 when it could not be run.
int Run(const std::vector<std::string>& argv, const char* folder)
{
    int exitStatus = -1;
    if (RunTool(argv, folder, &exitStatus, kToolDiscardOutput | kToolDiscardErrors) != B_OK)
        return -1;
    return exitStatus;
}

} // namespace

bool LibFindEnvFile(const char* variable, const char* fileName, BPath& result)
{
    if (variable == nullptr || fileName == nullptr || fileName[0] == '\0')
        return false;
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return false;

    std::vector<std::string> folders;
    std::string text(value);
    size_t start = 0;
    while (true) {
        size_t colon = text.find(':', start);
        folders.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    for (size_t i = folders.size() > 1 ? 1 : 0; i < folders.size(); i++) {
        if (folders[i].empty())
            continue;
        std::string candidate = folders[i] + "/" + fileName;
        if (BEntry(candidate.c_str(), false).Exists()) {
            result.SetTo(candidate.c_str());
            return result.InitCheck() == B_OK;
        }
    }
    return false;
}

bool LibUnzip(const char* archivePath, const char* intoFolder)
{
    if (archivePath == nullptr || archivePath[0] == '\0')
        return false;
    BPath tool;
    if (!LibFindEnvFile("PATH", "unzip", tool))
        return false;
    BPath archive(archivePath);
    BPath archiveFolder;
    if (archive.InitCheck() != B_OK || archive.GetParent(&archiveFolder) != B_OK)
        return false;
    if (HasWildcard(archive.Leaf())) {
        fprintf(stderr, "Refusing archive %s: its name holds a wildcard character\n",
                archive.Path());
        return false;
    }
    BPath into(intoFolder != nullptr ? intoFolder : archiveFolder.Path());
    if (into.InitCheck() != B_OK)
        return false;

    // The archive is named from its own folder, so no character of the folders above
    // can be taken for a pattern and the name never starts with a dash.
    std::string name = std::string("./") + archive.Leaf();
    std::vector<std::string> listing = {tool.Path(), "-Z1", name};
    for (const char* pattern : kUnsafeEntryPatterns)
        listing.push_back(pattern);
    int status = Run(listing, archiveFolder.Path());
    if (status != kUnzipNothingMatched) {
        if (status == 0)
            fprintf(stderr,
                    "Refusing archive %s: an entry would land outside the folder it is "
                    "unpacked into\n",
                    archive.Path());
        return false;
    }

    status = Run({tool.Path(), "-o", "-q", "-^", name, "-d", into.Path()}, archiveFolder.Path());
    return status == 0 || status == kUnzipWarnings;
}

bool LibZip(const char* archivePath, const char* source, int32 level)
{
    if (archivePath == nullptr || source == nullptr || archivePath[0] == '\0' ||
        source[0] == '\0' || level < 0 || level > 9)
        return false;
    BPath tool;
    if (!LibFindEnvFile("PATH", "zip", tool))
        return false;
    BPath archive(archivePath);
    BPath sourcePath(source);
    BPath folder;
    if (archive.InitCheck() != B_OK || sourcePath.InitCheck() != B_OK ||
        sourcePath.GetParent(&folder) != B_OK || sourcePath.Leaf()[0] == '\0')
        return false;

    // "-nw": names are not patterns; "--": a leaf beginning with a dash is a name.
    std::string options = "-rqy" + std::to_string(level);
    int status =
        Run({tool.Path(), options, "-nw", archive.Path(), "--", sourcePath.Leaf()}, folder.Path());
    return status == 0;
}
