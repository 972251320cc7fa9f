// The colour dialog's scales: hue in degrees, saturation and luminance in levels,
// and a widget's pixels laid onto them.
#pragma once

#include <algorithm>

namespace velorin {

inline constexpr int kMaxHue = 359;
inline constexpr int kMaxLevel = 255;

// [0, maximum] for `position` in [0, extent): the first pixel is 0, the last `maximum`.
inline int scaleOnto(int position, int extent, int maximum) {
    return std::clamp(position, 0, extent - 1) * maximum / std::max(1, extent - 1);
}

} // namespace velorin
