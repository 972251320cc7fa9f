#include "settings/font_points.h"

#include <cmath>
#include <limits>

namespace velorin {

namespace {

constexpr double kFallbackDpi = 96.0;

double UsableDpi(double dpi) { return (dpi > 0.0 && std::isfinite(dpi)) ? dpi : kFallbackDpi; }

int RoundedWithinInt(double value) {
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    const double rounded = std::round(value); // halves away from zero
    if (rounded <= kLow)
        return std::numeric_limits<int>::min();
    if (rounded >= kHigh)
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

} // namespace

int PixelHeightFromPoints(int points, double dpi) {
    return RoundedWithinInt(double(points) * UsableDpi(dpi) / 72.0);
}

int PointsFromPixelHeight(int pixels, double dpi) {
    return RoundedWithinInt(double(pixels) * 72.0 / UsableDpi(dpi));
}

} // namespace velorin
