// InstallConfig: the installation engine. The object is at once the installer
// configuration (its BMessage base, filled by unflattening the configuration resource)
// and the worker that installs it (its LibThread base runs Action on the thread
// "install"); a run's state and steps are its InstallRun's. The window owns it by value,
// fills and marks the configuration and sets the destination before Go, and reads the
// run's results only after 'LThC'; the worker is the only one to touch the object in
// between. The engine asks the user only through the alert and replace-prompt seams of
// the platform layer.
#pragma once

#include "EntryRef.h"
#include "InstallRun.h"
#include "LibThread.h"
#include "Message.h"
#include "RunOutput.h"
#include "StatusLine.h"

#include <cstdio>
#include <string>
#include <vector>

class BVolume;

class InstallConfig : public BMessage, public LibThread, public RunOutput
{
public:
    InstallConfig();
    ~InstallConfig() override;

    // The install procedure; runs on the worker thread.
    int32 Action() override;

    // Sends 'isud' with the printf-formatted text (at most 99 bytes, cut at a character
    // boundary) when a messenger is set. A worker checkpoint.
    __attribute__((format(printf, 2, 3))) void UpdateStatus(const char* format, ...) override;
    // Appends printf-formatted text to the open log (flushed at once, so a stopped run
    // leaves its log as far as it got); nothing when no log is open.
    __attribute__((format(printf, 2, 3))) void Log(const char* format, ...) override;
    // Opens (truncating) the log at path when opt_log is true, and the extra log.
    void OpenLog(const char* path) override;
    void CloseLog() override;
    bool IsLogOpen() const override { return fLogFile != nullptr; }
    // A file the log is written to as well, whether or not opt_log is on (set before Go;
    // empty: none). It is opened with the log and truncated.
    void SetExtraLog(const std::string& path) { fExtraLogPath = path; }

    // LibThread's state line, then every install item.
    void PrintToStream() const override;

    // Destination folder: the parent of the installation folder, held as its absolute
    // path. The window sets it from the entry the user chose; the command line from its
    // argument, made absolute with the links of its folder part resolved.
    void SetDestination(const entry_ref& destination) { fDestinationPath = destination.Path(); }
    void SetDestination(const std::string& path);
    // The destination as an entry, for the file panel (empty when none is set).
    entry_ref Destination() const;
    const std::string& DestinationPath() const { return fDestinationPath; }

    // The run: its options before Go, its results after 'LThC'.
    InstallRun& Run() { return fRun; }
    const InstallRun& Run() const { return fRun; }

    // Install items by leaf name (the first item of that name). GetFileSize answers the
    // size clamped to 32 bits (see config::ItemSize).
    int32 GetFileSize(const char* leaf) const;
    void MarkInstallFile(const char* leaf, bool install);
    bool MatchType(const char* type, const char* leaf) const;

    // Resolves a destination keyword (custom folder first, then a standard folder) to a
    // folder path, creating it; false (result emptied) when the keyword names no folder.
    // savedFiles is where a custom folder that replaces an existing one saves it (empty:
    // not saved).
    bool GetNewPath(const char* keyword, BMessage* customFolders, const BVolume& volume,
                    const std::string& savedFiles, std::string* result);
    bool DoesDestinationExist() const;

    // Settles a conflict at destFolder with the incoming entry's name by the policy;
    // true when the caller may place the incoming entry. savedFiles is the folder replaced
    // entries are saved in (empty: none usable).
    bool ReplaceControl(const std::string& destFolder, const std::string& incoming,
                        const char* policy, bool* askAgain, bool* lastAnswer,
                        const std::string& savedFiles);

    // Writes the "InstallBy" tag on the entry at path (a link as itself), and on
    // everything inside a folder.
    void AddDeinstallTag(const char* path, const char* tag);

    // A requirements_result; see RunRequirements::Check.
    int32 CheckSystemResources();
    // The bytes an installation of the items selected (by index of install_file) writes
    // on the destination's volume (see RunRequirements). The window shows this figure and
    // the requirements check measures the volume against it.
    int64 RequiredBytes(const std::vector<bool>& selected) const;
    // RequiredBytes of the items marked install_to_system.
    int64 RequiredBytes() const;

    // The start-up folder section's shell text for the folder (quoted when the shell would
    // otherwise split or expand it); no final newline.
    std::string BuildStartupString(const char* folder) const;

    void AutoLaunch();

private:
    FILE* fLogFile = nullptr;
    FILE* fExtraLogFile = nullptr;
    std::string fExtraLogPath;
    std::string fDestinationPath;
    StatusLine fStatusLine;
    InstallRun fRun;
};
