// Typed values read from numbered resources: of the given resource file, or (resources
// null) of the running program's own executable, opened for the call and closed again.
// Each answers true when a resource of the given id and type exists with the type's
// exact size (a text: any size) and fills its out value; false leaves it untouched.
// Any thread, as long as a given BResources is used by one thread at a time.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

#include <cstddef>

class BResources;

// Text of type 'CSTR' into buffer (size bytes), cut at its first NUL or to size - 1
// bytes, always terminated.
bool LibFindStringResource(int32 id, char* buffer, size_t size,
                           const BResources* resources = nullptr);
// 32-bit number of type 'LONG' (4 bytes).
bool LibFindLongResource(int32 id, int32& value, const BResources* resources = nullptr);
// 16-bit number of type 'SHRT' (2 bytes).
bool LibFindShortResource(int32 id, int16& value, const BResources* resources = nullptr);
// Truth value of type 'BOOL' (1 byte, any non-zero byte is true).
bool LibFindBoolResource(int32 id, bool& value, const BResources* resources = nullptr);
// Colour of type 'RGBC' (4 bytes: red, green, blue, alpha).
bool LibFindRGBResource(int32 id, rgb_color& value, const BResources* resources = nullptr);
// Rectangle of type 'RECT' (16 bytes: left, top, right, bottom as 32-bit floats).
bool LibFindRectResource(int32 id, BRect& value, const BResources* resources = nullptr);
