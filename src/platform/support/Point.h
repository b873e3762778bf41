// A point in floating-point view coordinates. Plain value, any thread.
#pragma once

struct BPoint {
    float x = 0, y = 0;
    constexpr BPoint() = default;
    constexpr BPoint(float px, float py) : x(px), y(py) {}
    constexpr bool operator==(const BPoint& other) const = default;
};
