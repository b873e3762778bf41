// Pixel formats and colours of the interface kit, with the numeric values stored data
// and screens report.
#pragma once

#include "SupportDefs.h"

// Each _BIG form is its plain form plus 0x1000 and each alpha form its plain form plus 0x2000, so
// B_RGBA32_BIG is 0x3008.
enum color_space : int32 {
    B_NO_COLOR_SPACE = 0x0000,
    B_GRAY1 = 0x0001,
    B_GRAY8 = 0x0002,
    B_RGB24 = 0x0003,
    B_CMAP8 = 0x0004,
    B_RGB16 = 0x0005,
    B_RGB32 = 0x0008,
    B_RGB15 = 0x0010,
    B_RGBA32 = 0x2008,
    B_RGBA15 = 0x2010,
    B_RGB24_BIG = 0x1003,
    B_RGB16_BIG = 0x1005,
    B_RGB32_BIG = 0x1008,
    B_RGB15_BIG = 0x1010,
    B_RGBA32_BIG = 0x3008,
    B_RGBA15_BIG = 0x3010,
    B_YCbCr422 = 0x4000,
    B_YCbCr411 = 0x4001,
    B_YCbCr444 = 0x4003,
    B_YCbCr420 = 0x4004,
    B_YUV422 = 0x4020,
    B_YUV411 = 0x4021,
    B_YUV444 = 0x4023,
    B_YUV420 = 0x4024,
    B_YUV9 = 0x402C,
    B_YUV12 = 0x402D,
    B_CMYK32 = 0xC003,

    // The aliases share the primary values, so a switch lists only the primary names, as the pixel
    // decoders do.
    B_MONOCHROME_1_BIT = B_GRAY1,
    B_GRAYSCALE_8_BIT = B_GRAY8,
    B_COLOR_8_BIT = B_CMAP8,
    B_RGB_32_BIT = B_RGB32,
    // B_RGB_16_BIT names the 15-bit space, not B_RGB16.
    B_RGB_16_BIT = B_RGB15,
    B_BIG_RGB_32_BIT = B_RGB32_BIG,
    B_BIG_RGB_16_BIT = B_RGB15_BIG,
};

// Channel order red, green, blue, alpha; GetRGBA writes its output bytes in this same order.
struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;
};
