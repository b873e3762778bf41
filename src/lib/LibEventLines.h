// The event lines of "--json": one JSON object per line on standard output, each written
// whole under a lock, since the worker (alerts) and the main thread (progress, result)
// both report. Off, it writes nothing.
#pragma once

#include "LibJsonObject.h"

#include <cstdio>
#include <mutex>

class LibEventLines
{
public:
    LibEventLines(bool on, FILE* out) : fOn(on), fOut(out) {}

    bool IsOn() const { return fOn; }
    // Writes {"event":event, ...members} with the schema version.
    void Write(const char* event, const LibJsonObject& members = LibJsonObject());

    // The version of the JSON written by --status and --json (docs/json.md).
    static constexpr int32 kSchemaVersion = 1;

private:
    const bool fOn;
    FILE* const fOut;
    std::mutex fLock;
};
