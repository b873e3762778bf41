// RunBootScripts: the run's sections of the boot scripts. The start-up folder and its
// section, and the package's own sections; every script edited only once the journal
// holds a complete copy of it. Worker thread.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

class RunDestination;
class RunJournal;
class RunOutput;
struct RunState;

class RunBootScripts
{
public:
    RunBootScripts(const BMessage& config, RunOutput& output, RunState& state, RunJournal& journal,
                   RunDestination& destination)
        : fConfig(config), fOutput(output), fState(state), fJournal(journal),
          fDestination(destination)
    {
    }

    // The start-up folder section's shell text for the folder (quoted when the shell would
    // otherwise split or expand it); no final newline.
    static std::string StartupText(const char* folder);
    // Makes the start-up folder and its section, when the configuration asks for one.
    void MakeStartupFolder();
    // The package's own sections of the boot scripts.
    void EditBootScripts();

private:
    // EditScriptFile, journalled with a copy of the script as it was.
    void EditScript(const char* fileName, const char* tag, const char* contents);
    // Journals the folders the edit may make, for the script and for its login hook;
    // false when the journal could not be written.
    bool NoteMissingFolders(const std::string& script);
    // Keeps copies of the user's login files that get the script's hook, adding their
    // records to hooks; false when a copy could not be kept.
    bool KeepLoginFiles(const std::string& script, const char* contents, std::vector<int32>* hooks);
    // Logs and notes an edit that was refused, and why.
    void Refuse(const std::string& script, const char* why);

    const BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    RunJournal& fJournal;
    RunDestination& fDestination;
};
