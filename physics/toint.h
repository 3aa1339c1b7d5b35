#pragma once

#include <climits>
#include <cmath>

// Truncates toward zero, as every coordinate handed to the graphics kit is.
// NaN becomes 0 and values beyond int's range saturate, since casting them is undefined.
inline int toint(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return INT_MAX;
    if (v <= -2147483649.0) return INT_MIN;
    return static_cast<int>(v);
}
