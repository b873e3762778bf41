// RunDestination: where a run installs. The destination folder is opened (the package's
// default folder made when it is the missing destination) and held against other
// installations, the installation folder is made in it, and destination keywords are
// resolved to folders: custom folders of the configuration first, then the standard
// folders. Worker thread.
#pragma once

#include "Message.h"

#include <string>

class BVolume;
class RunConflicts;
class RunJournal;
class RunOutput;
struct InstallOptions;
struct RunState;

class RunDestination
{
public:
    RunDestination(BMessage& config, RunOutput& output, RunState& state, RunJournal& journal,
                   RunConflicts& conflicts, const std::string& destinationPath,
                   const InstallOptions& options)
        : fConfig(config), fOutput(output), fState(state), fJournal(journal), fConflicts(conflicts),
          fDestinationPath(destinationPath), fOptions(options)
    {
    }

    // Finds the destination's volume and opens the destination folder, making the
    // package's default folder when that is the missing destination.
    bool Open();
    // Holds the destination against other installations for the whole run.
    bool Lock();
    // Settles an earlier installation of the same name and makes the installation folder.
    bool MakeInstallationFolder();
    void MakeSavedFilesFolder();
    void TakeCustomFolders();
    // Resolves a destination keyword (custom folder first, then a standard folder) to a
    // folder path, creating it; false (result emptied) when the keyword names no folder.
    // savedFiles is where a custom folder that replaces an existing one saves it (empty:
    // not saved).
    bool GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                    const std::string& savedFiles, std::string* result);
    // GetNewPath with the run's custom folders, volume and saved files.
    bool Resolve(const char* keyword, std::string* result);

private:
    // Resolves a keyword among the custom folders; false when none is named so.
    bool FindCustomFolder(const char* keyword, BMessage* customFolders, BVolume* volume,
                          const std::string& savedFiles, std::string* result);
    // Clears what stands at a custom folder's path, when it may be cleared.
    void ClearCustomFolder(const std::string& path, const std::string& root, BVolume* volume,
                           const std::string& savedFiles);
    // Trashes an earlier installation folder of the name, unless only its "Saved Files"
    // are left; whether only those are.
    bool TrashEarlierFolder(bool plainName);

    BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    RunJournal& fJournal;
    RunConflicts& fConflicts;
    const std::string& fDestinationPath;
    const InstallOptions& fOptions;
};
