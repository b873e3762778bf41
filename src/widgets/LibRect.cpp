/*
 * Adds the size to the origin, so w and h are spans: LibRect(10, 20, 30, 5) runs from (10, 20) to
 * (40, 25).
 */
#include "LibRect.h"

BRect LibRect(const float& x, const float& y, const float& w, const float& h)
{
    return BRect(x, y, x + w, y + h);
}
