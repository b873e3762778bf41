#include "LibFile.h"

#include "AppFileInfo.h"
#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "HostTypes.h"
#include "LibPath.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Process.h"
#include "ProcessFacts.h"
#include "SystemCalls.h"
#include "TreeOps.h"
#include "TypeIdentifier.h"

#include <string>
#include <vector>

namespace
{

constexpr uint32 kQuiet = kToolDiscardOutput | kToolDiscardErrors;
// The folder of the host's own tools, used when the system root has none.
constexpr const char* kFallbackToolFolder = "/bin";

bool IsUsable(const char* path)
{
    return path != nullptr && path[0] != '\0';
}

bool FindTool(const char* name, std::string* path)
{
    BPath bin;
    if (find_directory(B_BEOS_BIN_DIRECTORY, &bin) == B_OK && bin.Append(name) == B_OK &&
        LibExists(bin.Path())) {
        *path = bin.Path();
        return true;
    }
    std::string fallback = std::string(kFallbackToolFolder) + "/" + name;
    if (!LibExists(fallback.c_str()))
        return false;
    *path = fallback;
    return true;
}

// Runs a tool; true when it ran and exited with status 0.
bool Run(const std::vector<std::string>& argv)
{
    int exitStatus = -1;
    return RunTool(argv, nullptr, &exitStatus, kQuiet) == B_OK && exitStatus == 0;
}

std::string LeafOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The facts of the folder at path (of any depth, a link followed); false when path names
// no folder.
bool FolderStat(const std::string& path, struct stat* facts)
{
    FileDescriptor folder;
    return TreeOps::OpenFolder(path, &folder) == B_OK &&
           SystemCalls::GetFileStat(folder.Get(), facts) == B_OK;
}

// Where cp or mv puts source: inside destination when that is an existing folder.
std::string TargetOf(const std::string& source, const std::string& destination)
{
    struct stat facts;
    if (FolderStat(destination, &facts))
        return destination == "/" ? "/" + LeafOf(source) : destination + "/" + LeafOf(source);
    return destination;
}

bool ExistsNoFollow(const std::string& path)
{
    return TreeOps::Exists(path);
}

// A tool the user put into the command folder in place of the host's own: the command
// folder of a relocated system root holding a program that is not the host's tool of
// that name. The file operations run such a tool; otherwise they work in-process.
bool FindStandIn(const char* name, std::string* path)
{
    BPath bin;
    if (find_directory(B_BEOS_BIN_DIRECTORY, &bin) != B_OK || bin.Append(name) != B_OK)
        return false;
    BEntry tool(bin.Path(), true);
    struct stat toolStat;
    if (!tool.Exists() || tool.GetStat(&toolStat) != B_OK)
        return false;
    for (const char* folder : {"/bin/", "/usr/bin/"}) {
        BEntry host((std::string(folder) + name).c_str(), true);
        struct stat hostStat;
        if (host.Exists() && host.GetStat(&hostStat) == B_OK &&
            hostStat.st_dev == toolStat.st_dev && hostStat.st_ino == toolStat.st_ino)
            return false;
    }
    *path = bin.Path();
    return true;
}

bool RemoveTree(const std::string& path)
{
    std::string rm;
    if (FindStandIn("rm", &rm))
        return Run({rm, "-f", "-r", "--", path}) && !ExistsNoFollow(path);
    return TreeOps::Remove(path) == B_OK && !ExistsNoFollow(path);
}

} // namespace

bool LibGetToolPath(const char* name, LibString& out)
{
    std::string path;
    if (!IsUsable(name) || !FindTool(name, &path)) {
        out = "";
        return false;
    }
    out = path.c_str();
    return true;
}

bool LibExists(const char* path)
{
    if (!IsUsable(path))
        return false;
    BEntry entry(path, true);
    return entry.Exists() && !entry.IsSymLink();
}

bool Libmkdir(const char* path)
{
    if (!IsUsable(path))
        return false;
    // Any depth: the path is never made into a path object.
    if (TreeOps::Exists(BPath::Normalize(path)))
        return false;
    return create_directory(path, 0775) == B_OK;
}

bool LibCopy(const char* source, const char* destination)
{
    if (!IsUsable(source) || !IsUsable(destination))
        return false;
    std::string from = BPath::Normalize(source);
    std::string to = BPath::Normalize(destination);
    std::string target = TargetOf(from, to);
    std::string cp;
    if (FindStandIn("cp", &cp)) {
        bool existed = ExistsNoFollow(target);
        if (Run({cp, "-f", "-a", "--remove-destination", "--", from, to}))
            return true;
        if (!existed)
            RemoveTree(target);
        return false;
    }
    return TreeOps::Copy(from, target) == B_OK;
}

bool LibMove(const char* source, const char* destination)
{
    if (!IsUsable(source) || !IsUsable(destination))
        return false;
    // Paths of any depth: text and open folders, never path objects.
    std::string from = BPath::Normalize(source);
    std::string to = BPath::Normalize(destination);
    std::string target = TargetOf(from, to);
    struct stat sourceStat;
    struct stat folderStat;
    if (TreeOps::Stat(from, &sourceStat) != B_OK || !FolderStat(ParentOf(target), &folderStat))
        return false;
    bool sameDevice = sourceStat.st_dev == folderStat.st_dev;

    std::string mv;
    if (FindStandIn("mv", &mv)) {
        if (sameDevice)
            return Run({mv, "-f", "--", from, to});
        if (!LibCopy(from.c_str(), to.c_str()))
            return false;
        Libmimeset(target.c_str());
        return LibUnlink(from.c_str());
    }
    if (TreeOps::Move(from, target) != B_OK)
        return false;
    // A copy onto another file system has its types identified there.
    if (!sameDevice)
        Libmimeset(target.c_str());
    return true;
}

bool LibUnlink(const char* path)
{
    if (!IsUsable(path))
        return false;
    return RemoveTree(BPath::Normalize(path));
}

bool Libmimeset(const char* path)
{
    if (!IsUsable(path))
        return false;
    return TypeIdentifier::SetTypes(BPath::Normalize(path).c_str(), true) == B_OK;
}

bool LibSymLink(const char* target, const char* linkPath)
{
    if (target == nullptr || !IsUsable(linkPath))
        return false;
    std::string link = BPath::Normalize(linkPath);
    std::string ln;
    // -T: the link path itself is replaced, never a folder it names.
    if (FindStandIn("ln", &ln))
        return Run({ln, "-s", "-f", "-T", "--", target, link});
    return TreeOps::Link(target, link) == B_OK;
}

bool LibSetMimeType(const char* path, const char* type)
{
    if (!IsUsable(path))
        return false;
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    BNodeInfo info(&node);
    return info.InitCheck() == B_OK && info.SetType(type) == B_OK;
}

bool LibSetFileType(const char* path, const char* type, const char* signature)
{
    if (!IsUsable(path))
        return false;
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    BNodeInfo info(&node);
    if (info.InitCheck() != B_OK || info.SetType(type) != B_OK)
        return false;
    char own[B_MIME_TYPE_LENGTH] = {};
    if (signature == nullptr) {
        std::string executable;
        BAppFileInfo appInfo;
        if (GetExecutablePath(&executable) != B_OK || appInfo.SetTo(executable.c_str()) != B_OK ||
            appInfo.GetSignature(own) != B_OK || own[0] == '\0')
            return false;
        signature = own;
    }
    return info.SetPreferredApp(signature) == B_OK;
}

bool LibOpenEntry(const char* path)
{
    if (!LibExists(path))
        return false;
    return OpenWithDesktop(BPath::Normalize(path).c_str()) == B_OK;
}
