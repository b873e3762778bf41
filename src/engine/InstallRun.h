// InstallRun: what one installation settles in its first steps and every later step
// reads: where it installs, the folders it made and the conflict answers it remembers.
// Made by InstallConfig::Action on the worker thread, used there only, gone with the run.
#pragma once

#include "Directory.h"
#include "Message.h"
#include "Volume.h"

#include <string>

struct InstallRun {
    // The volume of the destination folder, named in the log.
    BVolume volume;
    // The destination folder, as a path and open.
    std::string destination;
    BDirectory destinationFolder;
    // The installation folder made inside the destination.
    std::string installFolder;
    // The folder replaced entries are saved in; empty when they are not saved.
    bool saveReplaced = false;
    std::string savedFiles;
    // The configuration's custom folders, taken once and shared by every lookup.
    BMessage customFolders;
    // The deinstall tag written on every removable entry.
    std::string tag;
    // Whether to ask again, and the last answer, for conflicts of items and of links.
    bool itemAskAgain = true;
    bool itemLastAnswer = true;
    bool linkAskAgain = true;
    bool linkLastAnswer = true;

    // folder and leaf joined by exactly one separator.
    static std::string Join(const std::string& folder, const std::string& leaf)
    {
        if (!folder.empty() && folder.back() == '/')
            return folder + leaf;
        return folder + "/" + leaf;
    }
};
