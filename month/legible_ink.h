// Lettering in the design's black (the grid font's default colour, fixed labels) on
// a ground that is the desktop's: under a dark palette black on the button face or the window reads as
// nothing. There the lettering takes the palette's text colour for that ground;
// where it already stands out, every pixel stays as it was.
#pragma once

#include <QColor>
#include <QPalette>

namespace velorin {

// The contrast ratio of two opaque colours as WCAG 2 defines it, from their relative
// luminances: (lighter + 0.05) / (darker + 0.05), 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// Below this ratio lettering is taken as unreadable (WCAG's floor for large text).
inline constexpr double kLegibleContrast = 3.0;

// The palette's text colour for lettering on `ground`: button text on the button
// face, text on the base, highlighted text on the highlight, tooltip text on the
// tooltip base, window text on the window and on any other role.
QPalette::ColorRole textRoleOn(QPalette::ColorRole ground);

// `ink` on the palette's `ground`, unless `ink` is the design's black standing out
// from it by less than kLegibleContrast: then the palette's text colour for that
// ground, where that stands out more (a palette with unreadable text of its own
// changes nothing). Any other colour is the user's choice and stays as it is.
QColor legibleInk(const QColor& ink, const QPalette& palette, QPalette::ColorRole ground,
                  QPalette::ColorGroup group = QPalette::Active);

// For a label lettered in `ink` on the window: `palette` with its window text, in
// each colour group, legibleInk(ink) on that group's window.
QPalette withLegibleWindowText(QPalette palette, const QColor& ink);

} // namespace velorin
