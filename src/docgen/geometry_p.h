#pragma once

#include <cmath>

// Rounding of the page geometry: to the nearest integer, halves to even,
// as the printer arithmetic of the original forms did.
inline int roundPx(double v)
{
    return int(std::nearbyint(v));
}
