/*
 * Supplies the archive helpers: a search along a colon-separated environment variable, an
 * in-process zip unpacker and a zip creator that runs the "zip" tool. LibZip finds the tool on
 * PATH through LibFindEnvFile and runs it through Run in the source's parent folder, so the
 * archive stores only the source's leaf name. LibUnzip has the unpacker check the whole archive
 * before it reads the archive again to unpack it.
 */
#include "LibArchive.h"

#include "Entry.h"
#include "Environment.h"
#include "Path.h"
#include "Process.h"
#include "ZipReader.h"
#include "ZipUnpacker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Runs the tool and answers its exit status, or -1 when it could not be run.
int Run(const std::vector<std::string>& argv, const char* folder)
{
    int exitStatus = -1;
    // The exit status is only filled in when the tool ran, so a launch failure and a run that
    // never reported both give -1.
    if (RunTool(argv, folder, &exitStatus, kToolDiscardOutput | kToolDiscardErrors) != B_OK)
        return -1;
    return exitStatus;
}

} // namespace

bool LibFindEnvFile(const char* variable, const char* fileName, BPath& result)
{
    if (variable == nullptr || fileName == nullptr || fileName[0] == '\0')
        return false;
    std::string value;
    if (!Environment::Get(variable, &value))
        return false;

    std::vector<std::string> folders;
    std::string text(value);
    size_t start = 0;
    while (true) {
        size_t colon = text.find(':', start);
        // With no colon left, the length npos takes the rest of the text, so "a::b" yields "a", ""
        // and "b".
        folders.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // For "/app:/bin" only "/bin" is searched, while a lone "/bin" is searched itself.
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
    BPath archive(archivePath);
    BPath archiveFolder;
    if (archive.InitCheck() != B_OK || archive.GetParent(&archiveFolder) != B_OK)
        return false;
    BPath into(intoFolder != nullptr ? intoFolder : archiveFolder.Path());
    if (into.InitCheck() != B_OK)
        return false;

    ZipUnpacker unpacker(into.Path());
    ZipReader reader;
    status_t status = unpacker.InitCheck();
    // Each step runs only while the one before succeeded, and status keeps the first failure. The
    // reader is set to the archive again after Check, so Unpack reads it afresh.
    if (status == B_OK && (status = reader.SetTo(archive.Path())) == B_OK &&
        (status = unpacker.Check(reader)) == B_OK &&
        (status = reader.SetTo(archive.Path())) == B_OK)
        status = unpacker.Unpack(reader);
    if (status == B_OK)
        return true;
    // The unpacker's own reason comes first, then the reader's reason, then a generic one.
    std::string why = !unpacker.ErrorText().empty() ? unpacker.ErrorText()
                      : !reader.ErrorText().empty() ? "it " + reader.ErrorText()
                                                    : "the folder cannot be written";
    fprintf(stderr, "%s archive %s: %s\n",
            status == B_NOT_ALLOWED ? "Refusing" : "Could not unpack", archive.Path(), why.c_str());
    return false;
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
    // Level 9 gives "-rqy9". The tool runs in the source's parent folder with the leaf as its
    // argument.
    int status =
        Run({tool.Path(), options, "-nw", archive.Path(), "--", sourcePath.Leaf()}, folder.Path());
    return status == 0;
}
