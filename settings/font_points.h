// Font sizes: the settings file and the font command speak in points, the grid's
// font keeps a pixel height. Both ways round to the nearest whole number, halves
// away from zero. Size 0 stands for the platform's default height: whoever applies
// it leaves the font at the application default font's size.
#pragma once

namespace velorin {

// round(points × dpi ÷ 72), kept within int; a dpi of 0 or less counts as 96.
// At 96 dpi, 14 points is 19 pixels.
int pixelHeightFromPoints(int points, double dpi);

// round(pixels × 72 ÷ dpi), kept within int; a dpi of 0 or less counts as 96.
// At 96 dpi, 19 pixels is 14 points.
int pointsFromPixelHeight(int pixels, double dpi);

} // namespace velorin
