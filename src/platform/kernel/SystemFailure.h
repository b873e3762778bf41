// What the calling thread's latest failed host call was: the call's name, the path it was
// made on (a descriptor's path is looked up when the call failed) and its status, so that
// a message can say what could not be done to which file instead of a bare status. Each
// thread keeps its own record; the kernel room writes it, anyone reads it.
#pragma once

#include "SupportDefs.h"

#include <string>

class SystemFailure
{
public:
    // Records a failed call; errno is left as it was.
    static void Record(const char* call, const char* path, int error,
                       const char* otherPath = nullptr);
    static void RecordAt(const char* call, int fd, int error);
    // Forgets the record, so that a later Describe speaks only of calls made since.
    static void Forget();

    // The latest failure's call name, path and status (empty, empty, B_OK when none).
    static std::string LastCall();
    static std::string LastPath();
    static status_t LastStatus();

    // "could not write '/home/u/.profile': no space left on the volume" when the latest
    // failure of this thread ended in status; otherwise the status's words alone.
    static std::string Describe(status_t status);
    // The same, naming fallbackPath when no recorded call ended in status.
    static std::string Describe(status_t status, const std::string& fallbackPath);

    // Whether an error is an answer callers ask for and meet often (a missing entry or
    // attribute, another volume, no support): it is recorded without looking up the path
    // of the descriptor or folder the call was made on, which costs a call of its own.
    static bool IsExpected(int error);
    // The path an open descriptor was opened by, empty when it cannot be told.
    static std::string DescriptorPath(int fd);
};
