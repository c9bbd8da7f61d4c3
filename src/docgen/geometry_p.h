#pragma once

#include <cmath>

// Rounding of the page geometry: to the nearest integer, halves to even,
// as the printer arithmetic of the original forms did.
// Values beyond the range of int saturate, NaN gives 0: a converted
// out-of-range double would be undefined.
inline int roundPx(double v)
{
    const double r = std::nearbyint(v);
    if (!(r == r))
        return 0;
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

// The largest n in lo..value for which fits(n) holds, fits being true up to
// some n and false above it; lo when it holds for none. `estimate` is where
// the boundary lies by arithmetic; the steps around it absorb rounding, so
// the cost does not grow with the value.
template <class Fits>
int clampToFit(int value, int lo, double estimate, Fits fits)
{
    if (value <= lo || fits(value))
        return value < lo ? lo : value;
    long long n = std::isfinite(estimate) ? (long long)std::floor(estimate) : lo;
    n = n < lo ? lo : (n > value ? value : n);
    while (n > lo && !fits(int(n)))
        --n;
    while (n < value && fits(int(n + 1)))
        ++n;
    return int(n);
}
