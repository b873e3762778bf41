// "--dry-run": what an unattended installation with the same options would do, found
// from the configuration and the disk without changing anything: every path created,
// replaced (and where the original goes) or moved to the Trash, menu entries, icons,
// links, boot-script sections and their login hooks, and the disk space needed. Main
// thread.
#pragma once

#include "LibJsonObject.h"

#include <cstdio>
#include <string>
#include <vector>

class LibEventLines;
class InstallConfig;
class InstallationStatus;

class DryRun
{
public:
    // engine: the loaded configuration with the selection marked and the destination set;
    // replace: the answer to the questions of items that ask before replacing.
    DryRun(const InstallConfig& engine, const InstallationStatus& earlier, bool replace);

    // Writes the plan: a "plan" event when events are on, else one line per action on out.
    void Report(LibEventLines& events, FILE* out) const;

    struct Action {
        std::string action; // create, replace, trash, remove-installation, menu-entry, icon,
                            // link, login-hook, script-section
        std::string path;
        std::string detail; // replace: where the original goes; link: its target; section: tag
    };

private:
    void PlanFolder(const InstallationStatus& earlier);
    void PlanItems();
    void PlanScripts();
    // The conflict at path settled by policy, as the run would.
    void PlanPlace(const std::string& path, const std::string& policy);
    // The folder a destination keyword names, without creating it; empty when none. The
    // first use of a custom folder that replaces an existing one plans that replacement.
    std::string FolderOf(const std::string& keyword);
    void Add(const char* action, const std::string& path, const std::string& detail = "");
    // Whether something is at path once the earlier installation has been removed.
    bool Exists(const std::string& path) const;

    const InstallConfig& fEngine;
    const bool fReplace;
    std::string fFolder;
    std::string fSavedFiles;
    std::vector<Action> fActions;
    std::vector<std::string> fCustomUsed;
    // What the earlier installation removed first placed, sorted.
    std::vector<std::string> fEarlierEntries;
    int64 fBytesNeeded = 0;
    int64 fBytesFree = -1;
};
