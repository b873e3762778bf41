// The user's boot scripts: where they are, and their package sections edited in place.
#include "BootScript.h"

#include "BootHooks.h"
#include "FindDirectory.h"
#include "FolderRoots.h"
#include "LibFile.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "ScriptSection.h"

#include <atomic>

#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kSampleSuffix = ".sample";
constexpr const char* kBackupSuffix = ".orig";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kScriptType = "text/plain";
constexpr const char* kTextEditorSignature = "application/x-vnd.Be-STEE";

std::atomic<bool> sSystemScripts{false};

} // namespace

bool IsSystemInstallation(const std::string& installFolder)
{
    if (!IsSuperUser() || installFolder.empty())
        return false;
    auto inside = [](const std::string& path, const std::string& folder) {
        return !folder.empty() && folder != "/" &&
               path.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    const std::string folder = BPath::Normalize(installFolder);
    if (inside(folder, BPath::Normalize(HomeFolder())))
        return false;
    // The system's folders for software: usr (usr/local with it) and opt.
    const std::string root = BPath::Normalize(SystemRoot());
    for (const char* system : {"usr", "opt"}) {
        if (inside(folder, JoinFolder(root, system)))
            return true;
    }
    return false;
}

void UseSystemBootScripts(bool system)
{
    sSystemScripts = system;
}

std::string BootScriptPath(const char* fileName)
{
    BPath folder;
    const directory_which which = sSystemScripts ? B_BEOS_BOOT_DIRECTORY : B_USER_BOOT_DIRECTORY;
    if (fileName == nullptr || find_directory(which, &folder) != B_OK)
        return std::string();
    return std::string(folder.Path()) + "/" + fileName;
}

bool EditScriptFile(const char* fileName, const char* tag, const char* contents,
                    std::vector<std::string>* createdFolders)
{
    // The script is a leaf of the boot folder, and a tag must fit on its marker lines.
    if (fileName == nullptr || fileName[0] == '\0' || std::strchr(fileName, '/') != nullptr ||
        std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0 || tag == nullptr ||
        std::strpbrk(tag, "\r\n") != nullptr) {
        fprintf(stderr, "EditScriptFile: unusable script name or tag\n");
        return false;
    }
    const std::string script = BootScriptPath(fileName);
    if (script.empty())
        return false;
    const std::string folder = script.substr(0, script.find_last_of('/'));
    // Removing from a script that is not there changes nothing, and makes nothing.
    if (contents == nullptr && !LibExists(script.c_str()))
        return true;
    if (!BootHooks::MakeFolder(folder, createdFolders))
        return false;

    const bool existed = LibExists(script.c_str());
    if (!existed) {
        std::string sample = script + kSampleSuffix;
        if (LibExists(sample.c_str()))
            LibCopy(sample.c_str(), script.c_str());
    }
    std::string text;
    if (LibExists(script.c_str())) {
        if (!ScriptSection::Read(script, &text)) {
            fprintf(stderr, "EditScriptFile: cannot read %s\n", script.c_str());
            return false;
        }
        // No edit without its backup (a full disk refuses the copy).
        if (!LibCopy(script.c_str(), (script + kBackupSuffix).c_str())) {
            fprintf(stderr, "EditScriptFile: cannot keep %s%s\n", script.c_str(), kBackupSuffix);
            return false;
        }
    }

    bool removed = false;
    std::string result = ScriptSection::Edit(text, tag, contents, &removed);
    if ((removed || contents != nullptr) && !ScriptSection::Write(script, result, kTemporarySuffix)) {
        fprintf(stderr, "EditScriptFile: cannot write %s\n", script.c_str());
        return false;
    }
    // A script the user had keeps its attributes as they were; one made here is typed.
    if (!existed)
        LibSetFileType(script.c_str(), kScriptType, kTextEditorSignature);
    if (contents != nullptr && !BootHooks::Place(script, createdFolders)) {
        fprintf(stderr, "EditScriptFile: cannot make the desktop run %s\n", script.c_str());
        return false;
    }
    return true;
}
