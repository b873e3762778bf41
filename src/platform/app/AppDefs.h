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
