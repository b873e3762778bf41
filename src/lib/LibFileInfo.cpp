/*
 * Each function answers one question about an entry through node, entry or application-info
 * objects, with no shared state. The size walker recurses by resolving each child reference to a
 * full path and calling itself. The type reader identifies content only when a description is
 * asked for. The version and byte formatters build their text with LibString::Formatted.
 */
#include "LibFileInfo.h"

#include "AppFileInfo.h"
#include "Directory.h"
#include "Entry.h"
#include "LibPath.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "ProcessFacts.h"
#include "TypeIdentifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

void CopyText(char* buffer, const char* text)
{
    // Truncates to B_MIME_TYPE_LENGTH - 1 bytes, so the terminator still fits the caller's buffer.
    size_t length = std::min(strlen(text), size_t(B_MIME_TYPE_LENGTH - 1));
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

const char* VarietySuffix(uint32 variety)
{
    switch (variety) {
    case B_DEVELOPMENT_VERSION:
        return " Dev";
    case B_ALPHA_VERSION:
        return " Alpha";
    case B_BETA_VERSION:
        return " Beta";
    case B_GAMMA_VERSION:
        return " Gamma";
    case B_GOLDEN_MASTER_VERSION:
        return " Gold";
    default:
        return "";
    }
}

} // namespace

long LibEntrySize(const char* path, bool attributes)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return 0;
    long total = 0;
    off_t size = 0;
    if (node.GetSize(&size) == B_OK)
        total += long(size);
    // An attribute whose info cannot be read is skipped rather than failing the whole total.
    if (attributes && node.RewindAttrs() == B_OK) {
        char name[B_ATTR_NAME_LENGTH];
        while (node.GetNextAttrName(name) == B_OK) {
            attr_info info;
            if (node.GetAttrInfo(name, &info) == B_OK)
                total += long(info.size);
        }
    }
    struct stat st;
    // A stat failure or an entry that is not a folder ends here with the node's own sizes.
    if (node.GetStat(&st) != B_OK || !S_ISDIR(st.st_mode))
        return total;
    // The folder is reopened by the node's path text. If that fails, the loop does not run and the
    // folder counts only its own sizes.
    BDirectory folder(node.PathText().c_str());
    entry_ref ref;
    while (folder.InitCheck() == B_OK && folder.GetNextRef(&ref) == B_OK) {
        LibString child;
        if (LibGetFullPath(ref, child))
            total += LibEntrySize(child.String(), attributes);
    }
    return total;
}

LibString LibGetAppVersion(const char* path)
{
    std::string file;
    if (path != nullptr)
        file = path;
    else if (GetExecutablePath(&file) != B_OK)
        return LibString("");
    BFile handle(file.c_str(), B_READ_ONLY);
    BAppFileInfo info;
    version_info version;
    if (handle.InitCheck() != B_OK || info.SetTo(&handle) != B_OK ||
        info.GetVersionInfo(&version, B_APP_VERSION_KIND) != B_OK)
        return LibString("");
    LibString text;
    // For example, major 1, middle 2 and minor 3 with the beta variety gives "1.2.3 Beta".
    text.Formatted("%u.%u.%u%s", unsigned(version.major), unsigned(version.middle),
                   unsigned(version.minor), VarietySuffix(version.variety));
    return text;
}

bool LibGetMimeType(const entry_ref& ref, char* buffer, bool description)
{
    if (buffer == nullptr)
        return false;
    buffer[0] = '\0';
    BNode node(&ref);
    bool stored = false;
    if (node.InitCheck() == B_OK) {
        BNodeInfo info(&node);
        stored = info.InitCheck() == B_OK && info.GetType(buffer) == B_OK;
        if (!stored)
            buffer[0] = '\0';
    }
    if (!description)
        return stored;

    std::string type = buffer;
    std::string path = ref.Path();
    // Content identification runs only when no type was stored; a stored type is used as read.
    if (!stored && !path.empty())
        TypeIdentifier::Identify(path.c_str(), &type);
    BEntry entry(&ref);
    // Folder and executable types are tested before the link test, so that order decides the label
    // of an entry matching more than one.
    if (type == TypeIdentifier::kDirectoryType)
        CopyText(buffer, "Folder");
    else if (type == TypeIdentifier::kExecutableType)
        CopyText(buffer, "Application");
    else if (entry.InitCheck() == B_OK && entry.IsSymLink())
        CopyText(buffer, "Symbolic Link");
    else
        CopyText(buffer, "Unknown");
    return stored;
}

void LibConvertBytes(const long& bytes, LibString& out, int decimals)
{
    double count = double(bytes);
    double value = count;
    const char* unit = "bytes";
    if (count > 1048576.0) {
        // These factors are 1/1048576 and 1/1024. For example, 2097152 bytes gives 2.0 MB and 1536
        // bytes gives 1.5 KB.
        value = count * 9.5367431640625e-07;
        unit = "MB";
    } else if (count > 1024.0) {
        value = count * 0.0009765625;
        unit = "KB";
    }
    out.Formatted("%.*f %s", std::clamp(decimals, 0, 20), value, unit);
}
