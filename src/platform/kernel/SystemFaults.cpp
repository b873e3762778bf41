/*
 * Holds a process-wide list of injected failures. Fail adds a failure for a call name, optionally
 * limited to paths containing a substring and letting a number of matching calls through first.
 * ErrorFor returns the error a matching call should fail with, or 0. A mutex guards the list, and
 * an atomic flag lets ErrorFor return 0 at once when nothing has been added since the last Clear.
 */
#include "SystemFaults.h"

#include "SystemFailure.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{

struct Fault {
    std::string call;
    int error;
    std::string pathPart;
    int passes;
};

std::atomic<bool> sAny{false};
std::mutex sLock;
std::vector<Fault> sFaults;

} // namespace

void SystemFaults::Fail(const std::string& call, int error, const std::string& pathPart, int passes)
{
    std::lock_guard<std::mutex> lock(sLock);
    sFaults.push_back({call, error, pathPart, passes});
    sAny.store(true, std::memory_order_relaxed);
}

void SystemFaults::Clear()
{
    std::lock_guard<std::mutex> lock(sLock);
    sFaults.clear();
    sAny.store(false, std::memory_order_relaxed);
}

bool SystemFaults::Any()
{
    return sAny.load(std::memory_order_relaxed);
}

int SystemFaults::ErrorFor(const char* call, const char* path, int fd)
{
    if (!Any())
        return 0;
    std::lock_guard<std::mutex> lock(sLock);
    std::string named;
    for (Fault& fault : sFaults) {
        if (fault.call != call)
            continue;
        if (!fault.pathPart.empty()) {
            // The descriptor's path is looked up at most once per call, and only when a
            // path-limited entry for this call needs it.
            if (path == nullptr && named.empty() && fd >= 0)
                named = SystemFailure::DescriptorPath(fd);
            const char* subject = path != nullptr ? path : named.c_str();
            if (std::strstr(subject, fault.pathPart.c_str()) == nullptr)
                continue;
        }
        // passes counts matching calls let through first: with passes 2, the third matching call
        // fails, and so does every later one.
        if (fault.passes > 0) {
            fault.passes--;
            continue;
        }
        return fault.error;
    }
    return 0;
}
