// Node monitoring, as far as the installer uses it: mount notices. watch_node with no
// node and B_WATCH_MOUNT sends the target a B_NODE_MONITOR message whenever a file system
// is mounted ("opcode" B_DEVICE_MOUNTED, "new device", "device" of the parent mount, "path")
// or unmounted ("opcode" B_DEVICE_UNMOUNTED, "device", "path"), found by polling the mount
// table. Any thread.
#pragma once

#include "AppDefs.h"
#include "Messenger.h"
#include "SupportDefs.h"

struct node_ref;

enum : uint32 {
    B_STOP_WATCHING = 0x0000,
    B_WATCH_NAME = 0x0001,
    B_WATCH_STAT = 0x0002,
    B_WATCH_ATTR = 0x0004,
    B_WATCH_DIRECTORY = 0x0008,
    B_WATCH_ALL = 0x000f,
    B_WATCH_MOUNT = 0x0010,
};

enum : int32 {
    B_ENTRY_CREATED = 1,
    B_ENTRY_REMOVED = 2,
    B_ENTRY_MOVED = 3,
    B_STAT_CHANGED = 4,
    B_ATTR_CHANGED = 5,
    B_DEVICE_MOUNTED = 6,
    B_DEVICE_UNMOUNTED = 7,
};

// Only mount watching is supported: node must be null and flags B_WATCH_MOUNT (or
// B_STOP_WATCHING); anything else is B_BAD_VALUE. Watching twice for one target is one watch.
status_t watch_node(const node_ref* node, uint32 flags, const BMessenger& target);
// Ends every watch aimed at the target.
status_t stop_watching(const BMessenger& target);
