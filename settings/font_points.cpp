/*
 * Converts font heights between points and pixels: each direction makes the dpi usable, scales in
 * double, then rounds and clamps to int.
 */
#include "settings/font_points.h"

#include <cmath>
#include <limits>

namespace velorin {

namespace {

constexpr double kFallbackDpi = 96.0;

double usableDpi(double dpi) {
    // NaN already fails the first test; infinity needs the second.
    return (dpi > 0.0 && std::isfinite(dpi)) ? dpi : kFallbackDpi;
}

int roundedWithinInt(double value) {
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    const double rounded = std::round(value); // halves away from zero
    // The limits are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (rounded <= kLow)
        return std::numeric_limits<int>::min();
    if (rounded >= kHigh)
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

} // namespace

int pixelHeightFromPoints(int points, double dpi) {
    return roundedWithinInt(double(points) * usableDpi(dpi) / 72.0);
}

int pointsFromPixelHeight(int pixels, double dpi) {
    return roundedWithinInt(double(pixels) * 72.0 / usableDpi(dpi));
}

} // namespace velorin
