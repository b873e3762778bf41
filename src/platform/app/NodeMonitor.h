// Node monitoring, as far as the installer uses it: mount notices. watch_node with no
// node and B_WATCH_MOUNT sends the target a B_NODE_MONITOR message whenever a file system
// is mounted ("opcode" B_DEVICE_MOUNTED, "new device", "device" of the parent mount, "path")
// or unmounted ("opcode" B_DEVICE_UNMOUNTED, "device", "path"), found by polling the mount
// table (MountWatcher). The watch flags and opcodes are in AppDefs.h. Any thread.
#pragma once

#include "AppDefs.h"
#include "Messenger.h"
#include "SupportDefs.h"

struct node_ref;

// Only mount watching is supported: node must be null and flags B_WATCH_MOUNT (or
// B_STOP_WATCHING); anything else is B_BAD_VALUE. Watching twice for one target is one watch.
status_t watch_node(const node_ref* node, uint32 flags, const BMessenger& target);
// Ends every watch aimed at the target.
status_t stop_watching(const BMessenger& target);
