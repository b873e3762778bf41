// Whole files through the seam: read one, write one, replace one atomically, or open one
// for writing line by line. Every call goes through SystemCalls, so the fault table can
// fail it and a failure leaves its name and path in SystemFailure. Any thread.
#pragma once

#include "SupportDefs.h"

#include <cstdint>
#include <cstdio>
#include <string>

class WholeFile
{
public:
    // The whole file into *contents; B_BAD_DATA (contents untouched) when it holds more
    // than most bytes.
    static status_t Read(const std::string& path, std::string* contents, size_t most = SIZE_MAX);
    // At most the first most bytes of the file (a table cut at a generous bound).
    static status_t ReadStart(const std::string& path, size_t most, std::string* contents);
    // Creates path (with mode, less the process's umask) or empties it, and writes
    // contents.
    static status_t Write(const std::string& path, const std::string& contents, mode_t mode = 0666);
    // Writes contents to a new file beside path, syncs it and renames it over path:
    // readers see the old whole file or the new one, never a part. The temporary file is
    // removed on failure.
    static status_t WriteAtomically(const std::string& path, const std::string& contents,
                                    mode_t mode = 0644);
    // A stream writing to path (created as Write does, or emptied), for text written piece by
    // piece; null when it cannot be opened. The caller closes it with fclose.
    static FILE* OpenForWriting(const std::string& path);
};
