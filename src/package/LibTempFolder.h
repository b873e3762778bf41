// A private folder, made fresh for one operation and removed with everything inside it
// when the object goes away (also when a stopped worker unwinds through it). Archives are
// packed in such folders inside the common temporary folder, and unpacked in hidden ones
// beside their destination, so that concurrent operations and leftovers of earlier runs
// never meet and what is unpacked is placed by a rename on the same file system.
//
// Ownership: the object owns the folder. Not thread-safe; one thread per object.
#pragma once

#include "SupportDefs.h"

#include <string>

class LibTempFolder
{
public:
    // Makes a new folder named by the unique-name rule with prefix (never reusing an
    // existing entry); check InitCheck.
    explicit LibTempFolder(const char* prefix);
    // Makes a new hidden folder directly inside parentFolder, named after its purpose and
    // the process that owns it (".velquor-<purpose>-<process id>-<number>"). Folders of
    // that pattern whose process no longer runs, left by a crash or a power cut, are
    // removed first (once per parent folder and process).
    LibTempFolder(const char* parentFolder, const char* purpose);
    ~LibTempFolder();

    LibTempFolder(const LibTempFolder&) = delete;
    LibTempFolder& operator=(const LibTempFolder&) = delete;

    status_t InitCheck() const { return fStatus; }
    // The folder's absolute path; empty when InitCheck failed.
    const std::string& Path() const { return fPath; }
    // The path of leaf inside the folder.
    std::string ChildPath(const char* leaf) const;

private:
    std::string fPath;
    status_t fStatus = B_NO_INIT;
};

// Removes path and everything below it in-process, never following symbolic links and
// never running a tool (so it is safe while unwinding). B_OK when nothing is left.
status_t LibRemoveTree(const char* path);
