/*
 * Locates applications by signature and starts entries. FindApp tries the MIME app hint, then a
 * bounded search of the two applications folders, then each absolute PATH folder; all of these
 * searches share one entry budget. Search examines the files of a folder before descending into
 * its subfolders. Launch runs executables detached in their own folder and hands anything else to
 * the desktop.
 */
#include "Roster.h"

#include "Entry.h"
#include "Environment.h"
#include "FindDirectory.h"
#include "MimeType.h"
#include "Node.h"
#include "Path.h"
#include "Process.h"
#include "SystemCalls.h"

#include <strings.h>
#include <vector>

namespace
{

const BRoster sRoster;

// Folders below an applications folder that are searched, and entries looked at, at most.
constexpr int kSearchDepth = 3;
constexpr int kMaxEntries = 20000;

// Stat follows links, so a link to an executable regular file counts.
bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return SystemCalls::GetStat(path.c_str(), &st) == B_OK && S_ISREG(st.st_mode) &&
           SystemCalls::Access(path.c_str(), X_OK) == B_OK;
}

bool HasSignature(const std::string& path, const char* signature)
{
    BNode node(path.c_str());
    std::string value;
    if (node.InitCheck() != B_OK || node.ReadAttrString("BEOS:APP_SIG", &value) != B_OK)
        return false;
    return strcasecmp(value.c_str(), signature) == 0;
}

// Each listed name costs one from the budget shared by the whole FindApp call; once it drops below
// zero, every later Search stops at its first name. Entries are examined with lstat, so symbolic
// links to folders are never descended into. depth is how many levels below folder may still be
// searched: kSearchDepth 3 reaches folder/a/b/c, while PATH folders use 0.
bool Search(const std::string& folder, const char* signature, int depth, int* budget,
            std::string* found)
{
    std::vector<std::string> names;
    if (SystemCalls::ListFolder(folder.c_str(), &names) != B_OK)
        return false;
    std::vector<std::string> subfolders;
    bool result = false;
    for (const std::string& name : names) {
        if (--*budget < 0)
            break;
        std::string path = folder + "/" + name;
        struct stat st;
        if (SystemCalls::GetLinkStat(path.c_str(), &st) != B_OK)
            continue;
        if (S_ISDIR(st.st_mode)) {
            subfolders.push_back(path);
        } else if (IsExecutableFile(path) && HasSignature(path, signature)) {
            *found = path;
            result = true;
            break;
        }
    }
    if (!result && depth > 0) {
        for (const auto& subfolder : subfolders)
            if (Search(subfolder, signature, depth - 1, budget, found))
                return true;
    }
    return result;
}

status_t RefFor(const std::string& path, entry_ref* ref)
{
    BEntry entry(path.c_str());
    return entry.GetRef(ref);
}

} // namespace

const BRoster* be_roster = &sRoster;

status_t BRoster::FindApp(const char* signature, entry_ref* app) const
{
    if (signature == nullptr || app == nullptr || !BMimeType::IsValid(signature))
        return B_BAD_VALUE;
    BMimeType type(signature);
    entry_ref hint;
    // A hint is used only if it names an executable file; otherwise the search runs.
    if (type.GetAppHint(&hint) == B_OK) {
        std::string path = hint.Path();
        if (!path.empty() && IsExecutableFile(path))
            return RefFor(path, app);
    }
    int budget = kMaxEntries;
    std::string found;
    for (directory_which which : {B_APPS_DIRECTORY, B_BEOS_APPS_DIRECTORY}) {
        BPath folder;
        if (find_directory(which, &folder) == B_OK &&
            Search(folder.Path(), signature, kSearchDepth, &budget, &found))
            return RefFor(found, app);
    }
    std::string folders = Environment::Value("PATH");
    size_t start = 0;
    // PATH is split at colons, and empty and relative entries are skipped, so "/usr/bin::bin"
    // searches only "/usr/bin".
    while (start < folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && folder[0] == '/' && Search(folder, signature, 0, &budget, &found))
            return RefFor(found, app);
    }
    return B_LAUNCH_FAILED_APP_NOT_FOUND;
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage*, team_id* team) const
{
    // team is -1 on every return, failures included.
    if (team != nullptr)
        *team = -1;
    if (ref == nullptr)
        return B_BAD_VALUE;
    std::string path = ref->Path();
    struct stat st;
    if (path.empty() || SystemCalls::GetStat(path.c_str(), &st) != B_OK)
        return B_ENTRY_NOT_FOUND;
    if (S_ISREG(st.st_mode) && SystemCalls::Access(path.c_str(), X_OK) == B_OK) {
        size_t slash = path.rfind('/');
        // The working folder is the part before the last slash: "/apps/Foo" runs in "/apps", and
        // "/Foo" runs in "/".
        std::string folder(path, 0, slash == 0 ? 1 : slash);
        status_t status = RunToolDetached({path}, folder.c_str());
        return status == B_OK ? B_OK : B_LAUNCH_FAILED;
    }
    return OpenWithDesktop(path.c_str()) == B_OK ? B_OK : B_LAUNCH_FAILED;
}
