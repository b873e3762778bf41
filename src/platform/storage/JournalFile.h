// An append-only file of records that survives SIGKILL and a power cut: every record is
// one line of tab-separated fields (tabs, newlines and backslashes escaped), written in
// one call and flushed to the disk (fdatasync) before Append returns. A reader sees
// every record whose line is complete; a torn last line is ignored.
//
// For fault-injection tests, the environment variable VELQUOR_TEST_KILL_AFTER_RECORDS=N
// makes the process kill itself (SIGKILL) right after its Nth appended record,
// VELQUOR_TEST_CUT_POWER_AFTER_RECORDS=N does the same after dropping what of the file
// was not yet flushed (as a power cut would), and
// VELQUOR_TEST_HOLD_AFTER_RECORDS=N holds the appending thread there until its worker
// is stopped.
//
// One writer per file; a value owning its descriptor. Any thread.
#pragma once

#include "FileDescriptor.h"
#include "SupportDefs.h"

#include <string>
#include <vector>

class JournalFile
{
public:
    using Record = std::vector<std::string>;

    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Opens the file at path for appending, creating it (and making its name durable in
    // its folder) when missing; a torn last record of an existing file is cut off.
    status_t Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fFile.IsValid(); }
    const std::string& Path() const { return fPath; }

    // Appends one record; with flush (the default) B_OK only once it is on the disk.
    // Without, it survives the process being killed but not a power cut.
    status_t Append(const Record& record, bool flush = true);
    // Records appended by this object so far.
    int32 Count() const { return fCount; }

    // Flushes the file at path (not following a link) and its name in its folder to the
    // disk, so that a copy kept beside a journal survives a power cut as its records do.
    static status_t Flush(const std::string& path);

    // A new random identifier (32 hexadecimal digits), for what a journal describes.
    static std::string UniqueId();

    // Every complete record of the file at path, in order.
    static status_t Read(const std::string& path, std::vector<Record>* records);

private:
    FileDescriptor fFile;
    int32 fCount = 0;
    off_t fSize = 0;        // the file's length as appended
    off_t fDurableSize = 0; // its length at the last flush
    std::string fPath;
};
