/*
 * Keeps one MountWatcher per target messenger in a process-wide list guarded by sLock; watch_node
 * adds entries and stop_watching removes them.
 */
#include "NodeMonitor.h"

#include "MountWatcher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

struct Watch {
    BMessenger target;
    std::unique_ptr<MountWatcher> watcher;
};

std::mutex sLock;
std::vector<Watch> sWatches;

} // namespace

status_t watch_node(const node_ref* node, uint32 flags, const BMessenger& target)
{
    if (flags == B_STOP_WATCHING)
        return stop_watching(target);
    if (node != nullptr || flags != B_WATCH_MOUNT || !target.IsValid())
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> lock(sLock);
    // Watches whose target has gone are dropped here.
    auto dead = std::stable_partition(sWatches.begin(), sWatches.end(),
                                      [](const Watch& w) { return w.target.IsValid(); });
    sWatches.erase(dead, sWatches.end());
    // A target already in the list gets no second watcher and still returns B_OK.
    for (const Watch& watch : sWatches) {
        if (watch.target == target)
            return B_OK;
    }
    // The watcher is built under sLock. If it could not open the table, it is destroyed on return
    // and nothing is added.
    auto watcher = std::make_unique<MountWatcher>(target);
    if (!watcher->IsWatching())
        return B_ERROR;
    sWatches.push_back(Watch{target, std::move(watcher)});
    return B_OK;
}

status_t stop_watching(const BMessenger& target)
{
    // Matching watches are moved into this local vector, so their MountWatcher destructors, which
    // join threads, run only after sLock is released. The result is B_BAD_VALUE when none matched.
    std::vector<Watch> stopped;
    {
        std::lock_guard<std::mutex> lock(sLock);
        for (auto it = sWatches.begin(); it != sWatches.end();) {
            if (it->target == target) {
                stopped.push_back(std::move(*it));
                it = sWatches.erase(it);
            } else {
                ++it;
            }
        }
    }
    return stopped.empty() ? B_BAD_VALUE : B_OK;
}
