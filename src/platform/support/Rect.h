// Axis-aligned rectangle in floating-point view coordinates; both edges are inside the
// rectangle, so a rectangle from 0 to 9 covers ten pixels. Plain value, any thread.
#pragma once

#include "Point.h"
#include "SupportDefs.h"

#include <cmath>

class BRect
{
public:
    float left = 0;
    float top = 0;
    float right = -1;
    float bottom = -1;

    // An invalid rectangle (right < left), the frame of nothing.
    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    int32 IntegerWidth() const { return int32(std::ceil(right - left)); }
    int32 IntegerHeight() const { return int32(std::ceil(bottom - top)); }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
    void InsetBy(float dx, float dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    constexpr bool Contains(float x, float y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }

    constexpr bool Contains(BPoint point) const { return Contains(point.x, point.y); }
    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }

    constexpr bool operator==(const BRect& other) const = default;
};
