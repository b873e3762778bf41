// LibTrash, LibDuplicate and their naming series (declared in LibFile.h).
#include "LibFile.h"

#include "Entry.h"
#include "Path.h"
#include "Trash.h"
#include "TreeOps.h"

#include <ctime>
#include <string>

namespace
{

// Names of the series are tried up to this index; a folder holding more is refused.
constexpr int32 kMaxCopyIndex = 1000000;

} // namespace

LibString LibCopyName(const char* leaf, int32 index)
{
    LibString name(leaf != nullptr ? leaf : "");
    name += " copy";
    if (index > 0) {
        name += ' ';
        name += int(index);
    }
    return name;
}

bool LibTrash(const BPath& path, bool replace)
{
    return LibTrash(path, replace, nullptr);
}

bool LibTrash(const BPath& path, bool replace, std::string* trashedAs)
{
    if (path.InitCheck() != B_OK || path.Leaf() == nullptr || path.Leaf()[0] == '\0')
        return false;
    std::string source = path.Path();
    if (!BEntry(source.c_str()).Exists())
        return false;
    std::string trash;
    if (Trash::GetFolder(&trash, true) != B_OK)
        return false;

    const char* leaf = path.Leaf();
    LibString name(leaf);
    for (int32 index = 0; !replace && Trash::IsNameTaken(name); index++) {
        if (index > kMaxCopyIndex)
            return false;
        name = LibCopyName(leaf, index);
    }
    if (!Trash::IsValidName(name) || name.Length() >= B_FILE_NAME_LENGTH)
        return false;

    // The record first, so that a desktop file manager knows every entry it finds; it
    // is kept only when the entry arrived.
    std::string target = Trash::TrashPath(name);
    if (replace && BEntry(target.c_str()).Exists() && TreeOps::Remove(target) != B_OK)
        return false;
    if (Trash::WriteInfo(name, source.c_str(), time(nullptr), replace) != B_OK)
        return false;
    status_t status = TreeOps::Move(source, target);
    if (status == B_OK) {
        if (trashedAs != nullptr)
            *trashedAs = target;
        return true;
    }
    if (!BEntry(target.c_str()).Exists())
        Trash::RemoveInfo(name);
    return false;
}

bool LibDuplicate(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    BEntry entry(path);
    if (entry.InitCheck() != B_OK || !entry.Exists())
        return false;
    BPath self(&entry);
    BPath folder;
    if (self.InitCheck() != B_OK || self.GetParent(&folder) != B_OK)
        return false;
    std::string source = self.Path();
    std::string leaf = self.Leaf();
    for (int32 index = 0; index <= kMaxCopyIndex; index++) {
        LibString name = LibCopyName(leaf.c_str(), index);
        BPath target(folder.Path(), name);
        if (target.InitCheck() != B_OK)
            return false;
        BEntry candidate(target.Path());
        if (candidate.InitCheck() != B_OK)
            return false;
        if (candidate.Exists())
            continue;
        // Never replaces: a name taken meanwhile moves on to the next one.
        status_t status = TreeOps::Rename(source, target.Path());
        if (status == B_FILE_EXISTS)
            continue;
        return status == B_OK;
    }
    return false;
}
