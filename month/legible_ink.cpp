/*
 * Measures how far two colours stand apart and swaps black lettering for the palette's own text
 * colour where the ground is too dark for it. legibleInk chooses for one ground and colour group
 * by comparing contrast ratios; withLegibleWindowText applies that choice to each group of a
 * palette.
 */
#include "month/legible_ink.h"

#include <algorithm>
#include <cmath>

namespace velorin {
namespace {

// One sRGB channel, 0..1, made linear.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette::ColorRole textRoleOn(QPalette::ColorRole ground) {
    switch (ground) {
    case QPalette::Button:
        return QPalette::ButtonText;
    case QPalette::Base:
    case QPalette::AlternateBase:
        return QPalette::Text;
    case QPalette::Highlight:
        return QPalette::HighlightedText;
    case QPalette::ToolTipBase:
        return QPalette::ToolTipText;
    default:
        return QPalette::WindowText;
    }
}

QColor legibleInk(const QColor& ink, const QPalette& palette, QPalette::ColorRole ground,
                  QPalette::ColorGroup group) {
    // A colour the user chose is theirs to see, even where it reads badly: only the
    // design's black gives way.
    if (ink != QColor(Qt::black))
        return ink;
    const QColor background = palette.color(group, ground);
    const double inkContrast = contrastRatio(ink, background);
    // Black has luminance 0, so its ratio is (L + 0.05) / 0.05, which reaches 3 at a ground
    // luminance of 0.10.
    if (inkContrast >= kLegibleContrast)
        return ink;
    const QColor text = palette.color(group, textRoleOn(ground));
    // On a ground of #202020 black gives about 1.3 and white text about 16, so the text colour
    // wins; a tie keeps the ink.
    return contrastRatio(text, background) > inkContrast ? text : ink;
}

QPalette withLegibleWindowText(QPalette palette, const QColor& ink) {
    // Each group is judged by its own Window and WindowText, so writing one does not affect the
    // next.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText,
                         legibleInk(ink, palette, QPalette::Window, group));
    return palette;
}

} // namespace velorin
