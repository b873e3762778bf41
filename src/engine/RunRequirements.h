// RunRequirements: the selection's sizes and the system requirements check. What a run
// writes on the destination's volume is counted once here, for the window's figure and
// for the check that lets a run start, so that a run that passed the check has the room it
// needs. Any one thread at a time (the window's before Go, the worker's during a run).
#pragma once

#include "Message.h"

#include <map>
#include <string>
#include <vector>

class LibSysInfo;

class RunRequirements
{
public:
    RunRequirements(const BMessage& config, const std::string& destinationPath)
        : fConfig(config), fDestinationPath(destinationPath)
    {
    }

    // The bytes an installation of the items selected (by index of install_file) writes
    // on the destination's volume, counted once: each item at the larger of its recorded
    // size and what the entries its archive's directory declares take on the disk (whole
    // blocks), the deinstaller once with its configuration and its records (a path per
    // entry placed), the journal, the log and copies of the boot scripts it edits.
    int64 RequiredBytes(const std::vector<bool>& selected) const;
    // RequiredBytes of the items marked install_to_system.
    int64 RequiredBytes() const;
    // What the item at index adds to RequiredBytes.
    int64 ItemBytes(int32 index) const;
    // The requirements check: room, memory, shared libraries and applications, with the
    // alerts that tell the user; a requirements_result.
    int32 Check() const;

private:
    // What an item's archive declares, read once.
    struct ArchiveFacts {
        bool known = false;
        uint64 declared = 0;
        uint64 allocated = 0;
        uint64 entries = 0;
        uint64 nameBytes = 0;
    };
    const ArchiveFacts& FactsOf(int32 index) const;
    // The bytes the run writes beside its items: the deinstaller, its picture and copies
    // of the boot scripts.
    int64 RunExtraBytes() const;
    int32 CheckDiskSpace() const;
    int32 CheckMemory(const LibSysInfo& systemInfo) const;
    // Asks about every shared library, then every application, that is missing.
    int32 CheckLibraries() const;
    int32 CheckApplications() const;

    const BMessage& fConfig;
    const std::string& fDestinationPath;
    mutable std::map<int32, ArchiveFacts> fArchiveFacts;
};
