// RunLog: the installation log's text. Its header (banner, product, system,
// requirements and the start of the installation), and the run's steps that open it in
// the installation folder and close it at the end. Worker thread.
#pragma once

#include "Message.h"

#include <string>

class BVolume;
class RunOutput;
struct InstallOptions;
struct RunState;

class RunLog
{
public:
    RunLog(const BMessage& config, RunOutput& output, const RunState& state,
           const InstallOptions& options)
        : fConfig(config), fOutput(output), fState(state), fOptions(options)
    {
    }

    // The log's "date time" text for now.
    static std::string DateTime();
    // Appends the log's header sections (banner to "Installation Started").
    void Header(const BVolume& volume, const char* installFolder, const char* savedFiles);
    // Opens the log and writes its header and the notes of the run's start.
    void Start();
    // Writes the log's last line and closes it; whether a log was written.
    bool End();

private:
    // The "INSTALLER REQUIREMENTS" section.
    void RequirementsSection();

    const BMessage& fConfig;
    RunOutput& fOutput;
    const RunState& fState;
    const InstallOptions& fOptions;
};
