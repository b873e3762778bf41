// A table of host calls made to fail, for tests: every call the kernel room makes asks it
// first, so a test can make "write" fail with ENOSPC for paths holding ".profile", in
// process, with no hook in the code above. Empty in shipped runs, where asking costs one
// relaxed load. Any thread.
#pragma once

#include <string>

class SystemFaults
{
public:
    // From now on the host call named call (the C library's name: "open", "openat",
    // "write", "rename", "read", "fsync"...) fails with error, for paths containing
    // pathPart (any path when empty; a call on a descriptor matches the descriptor's
    // path), after passes matching calls have gone through.
    static void Fail(const std::string& call, int error, const std::string& pathPart = "",
                     int passes = 0);
    // Empties the table.
    static void Clear();

    // Whether the table holds anything (cheap: for callers that must work to name a path).
    static bool Any();
    // The error the call must fail with now, 0 when it runs; fd >= 0 names the file of a
    // call on a descriptor when path is null.
    static int ErrorFor(const char* call, const char* path, int fd = -1);
};
