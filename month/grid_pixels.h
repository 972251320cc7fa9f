// The month grid's frame and lines in logical pixels, and where they fall on
// device pixels. Shared by the grid's layout, its input and its painting, so
// that a press lands on the cell that is painted under it.
#pragma once

#include "month/device_pixels.h"

namespace velorin {

inline constexpr int kGridEdge = 2;      // sunken client edge, pixels per side
inline constexpr int kGridLineWidth = 1; // GridLineWidth: the lines between cells

// The grid's lines and cells on device pixels: each cell takes the device pixels
// between its lines.
struct GridPixels : DevicePixels {
    using DevicePixels::DevicePixels;
    // A line of kGridLineWidth logical pixels starting at `start`: its device pixels.
    int lineEnd(int start) const { return at(start) + line * kGridLineWidth; }
};

} // namespace velorin
