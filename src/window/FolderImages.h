// The folder button's three 24 x 24 pictures in 8-bit colour-mapped pixels (576 bytes
// each): normal, pressed and disabled. Any thread.
#pragma once

#include "SupportDefs.h"

constexpr int32 kFolderImageSize = 24;
constexpr int32 kFolderImageBytes = kFolderImageSize * kFolderImageSize;

const uint8* FolderUpBits();
const uint8* FolderDownBits();
const uint8* FolderDisabledBits();
