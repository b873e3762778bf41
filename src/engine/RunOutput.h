// RunOutput: what the steps of a run tell the user, through the engine: the installation
// log and the status line. Worker thread.
#pragma once

#include "SupportDefs.h"

class RunOutput
{
public:
    // Appends printf-formatted text to the open log; nothing when no log is open.
    __attribute__((format(printf, 2, 3))) virtual void Log(const char* format, ...) = 0;
    // Shows the printf-formatted text in the status line. A worker checkpoint.
    __attribute__((format(printf, 2, 3))) virtual void UpdateStatus(const char* format, ...) = 0;
    // Opens (truncating) the log at path when the configuration asks for a log.
    virtual void OpenLog(const char* path) = 0;
    virtual void CloseLog() = 0;
    virtual bool IsLogOpen() const = 0;

protected:
    ~RunOutput() = default;
};
