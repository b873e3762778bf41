// LibRect: the rectangle from an origin and a size. Any thread.
#pragma once

#include "Rect.h"

// The rectangle from (x, y) to (x + w, y + h).
BRect LibRect(const float& x, const float& y, const float& w, const float& h);
