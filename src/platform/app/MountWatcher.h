// Watches the mount table for changes: a thread polls the table (the kernel flags it when
// a file system is mounted or unmounted), compares it with the previous reading and sends
// one B_NODE_MONITOR message per mounted or unmounted file system to the target. The
// table's path is injectable for tests; a plain file is re-read when Recheck is called.
#pragma once

#include "Messenger.h"
#include "MountTableFile.h"
#include "SupportDefs.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class MountWatcher
{
public:
    // Starts watching at once; the first reading is the baseline and sends nothing. Without
    // a path it watches the table the storage kit reads (MountTable::Path()).
    explicit MountWatcher(const BMessenger& target, const char* tablePath = nullptr);
    // Stops the thread and waits for it.
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    // Whether the table could be opened.
    bool IsWatching() const { return fTable.IsOpen(); }
    // Re-reads the table now and sends what changed; returns how many notices were sent.
    // Any thread.
    int32 Recheck();

    // One mount: its device number and mount point, by mount id.
    struct Mount {
        dev_t device = 0;
        std::string point;
    };
    // Parses a mountinfo text; malformed lines are skipped.
    static std::map<int64, Mount> Parse(const std::string& text);

private:
    void Run();
    std::string ReadTable();

    BMessenger fTarget;
    std::string fPath;
    MountTableFile fTable;
    std::mutex fLock;
    std::map<int64, Mount> fMounts;
    std::thread fThread;
};
