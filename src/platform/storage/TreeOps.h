// Whole-tree operations done in-process: copy, move, remove and link. Copies keep modes,
// times, owners (where the process may set them), symbolic links as links, extended
// attributes and fifos; file data goes by copy_file_range (falling back to plain reads
// and writes). This is the one place that changes trees on behalf of the installer, and
// so the one place that keeps the fallback attribute store in step: records follow
// renamed nodes, copies get records of their own, and the records of removed or
// replaced nodes are forgotten. Folders are walked with open directory handles, so
// paths of any length are handled.
//
// Paths are absolute or relative to the working directory; the operations work on the
// exact target path given (never "into" a folder). Any thread; on an installation worker
// every copied chunk and every removed folder is a stop checkpoint (WorkerStopped).
#pragma once

#include "FileDescriptor.h"
#include "HostTypes.h"
#include "SupportDefs.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TreeOps
{
public:
    // Copies the entry at source (never following it) to target. A non-folder at target
    // is replaced; a folder at target receives the copied folder's entries (merged).
    // When the copy fails, whatever it made at a target that did not exist is removed
    // again and the failure is answered.
    static status_t Copy(const std::string& source, const std::string& target);

    // Moves source to target: a rename on one file system (replacing a non-folder or an
    // empty folder at target); across file systems a copy, and the source is removed only
    // once the copy is complete. B_CROSS_DEVICE_LINK is never answered.
    static status_t Move(const std::string& source, const std::string& target);

    // Completes a rename of source to target whose process was killed before the stored
    // attributes followed it: each record of a node under source whose node now stands at
    // its place under target (the same device and node) follows it. Nothing changes for
    // a rename that did not happen or whose records already followed.
    static void FollowRename(const std::string& source, const std::string& target);

    // Renames source to target on one file system without replacing anything:
    // B_FILE_EXISTS when target is taken, B_CROSS_DEVICE_LINK across file systems.
    static status_t Rename(const std::string& source, const std::string& target);

    // Removes the entry at path and everything below it (a link as itself). B_OK when
    // nothing is left, also when nothing was there.
    static status_t Remove(const std::string& path);

    // Makes a symbolic link at linkPath pointing to target, replacing an entry that is
    // not a real folder in one step (the old entry stays when it fails).
    static status_t Link(const std::string& target, const std::string& linkPath);

    // Writes the string attributes (name, value; type 'CSTR', replacing any earlier value
    // whole) on the entry at path and, for a folder, on everything below it, in one walk
    // with open directory handles: a link as itself (in the fallback store), depth-first
    // in directory order. visited is called with the path of every entry whose
    // attributes were all written. The first failure, after trying every entry;
    // B_ENTRY_NOT_FOUND when nothing is at path.
    static status_t Tag(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& attributes,
                        const std::function<void(const std::string&)>& visited);

    // Single entries at paths of any length (links never followed): their facts, the
    // names in a folder, the removal of one entry (a folder only when empty), and a
    // string attribute as written by Tag (B_ENTRY_NOT_FOUND when the entry has none).
    static status_t Stat(const std::string& path, struct stat* st);
    static status_t List(const std::string& path, std::vector<std::string>* names);
    static status_t RemoveEntry(const std::string& path);
    static status_t ReadString(const std::string& path, const std::string& name,
                               std::string* value);

    // Whether path names an entry (links not followed).
    static bool Exists(const std::string& path);

    // What a walk tells of one entry: its path, its facts, and the values of the string
    // attributes asked for (empty where the entry has none), in the order asked.
    struct Visit {
        const std::string& path;
        const struct stat& st;
        const std::vector<std::string>& values;
    };
    using Visitor = std::function<bool(const Visit&)>;

    // Visits the entry at path and everything below it, parents before children, with
    // open folder handles (time linear in the tree's size at any depth); a link is
    // never followed, and a folder is entered only when visit answers true.
    static status_t Walk(const std::string& path, const std::vector<std::string>& attributes,
                         const Visitor& visit);

    // Removes, deepest first with open folder handles, every entry at and below path
    // that claim answers true for: a non-folder at once, a claimed folder only once
    // nothing is left in it; an unclaimed folder is not entered. kept (may be null)
    // receives the unclaimed entries, outermost only. The first failure; B_OK when
    // nothing was at path.
    static status_t Prune(const std::string& path, const std::vector<std::string>& attributes,
                          const Visitor& claim, std::vector<std::string>* kept);
    // Opens the folder at path (of any length, a link as its last component followed) for
    // reading its entries; makes the folder at path with mode (B_FILE_EXISTS when the
    // name is taken).
    static status_t OpenFolder(const std::string& path, FileDescriptor* folder);
    static status_t MakeFolder(const std::string& path, mode_t mode);
};
