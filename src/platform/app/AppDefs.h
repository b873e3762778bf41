// Message codes the application kit sends by itself, with their BeOS values.
#pragma once

#include "SupportDefs.h"

enum : uint32 {
    B_QUIT_REQUESTED = FourCC("_QRQ"),
    B_READY_TO_RUN = FourCC("_RTR"),
    B_ARGV_RECEIVED = FourCC("_ARG"),
    B_REFS_RECEIVED = FourCC("RRCV"),
    B_CANCEL = FourCC("_CNC"),
    B_KEY_DOWN = FourCC("_KYD"),
    B_KEY_UP = FourCC("_KYU"),
    B_MOUSE_DOWN = FourCC("_MDN"),
    B_MOUSE_UP = FourCC("_MUP"),
    B_MOUSE_MOVED = FourCC("_MMV"),
    B_PULSE = FourCC("_PUL"),
    B_WINDOW_ACTIVATED = FourCC("_ACT"),
    B_SCREEN_CHANGED = FourCC("_SCH"),
    B_SIMPLE_DATA = FourCC("DATA"),
    B_NODE_MONITOR = FourCC("NDMN"),
};

// Node monitor watch flags (watch_node) and the "opcode" of a B_NODE_MONITOR message.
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
