// The program's pictures: the icon of its windows, the logo and the glyphs of the
// picture buttons, all 16-colour. They are built from pixels compiled into the
// program (no file, no decoding, no icon theme); the same pictures are also
// resources, ":/velorin/<name>.png".
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace velorin {

// The icon shared by all windows: the 16 x 16 design, each pixel repeated to a
// multiple of its side (as the desktop entry's icons are drawn), at whatever size is
// asked. It offers 16, 32 and 48 device pixels at the screen's pixel ratio: the sizes
// taskbars and switchers use, which Qt hands an X11 window manager at each show.
QIcon appIcon();

// The logo, 33 x 18: a yellow sun and a crescent moon on purple.
QPixmap logoPixmap();

// The logo stretched to a box of `box` logical pixels, drawn for a screen of
// `devicePixelRatio` device pixels a logical one: each device pixel takes the colour
// of the design under its centre, so it stays sharp at any size and ratio (a label
// that scales its contents leaves a pixmap of its own device size as it is).
QPixmap logoPixmap(QSize box, qreal devicePixelRatio);

// The logo's design drawn at `width` x `height` pixels as a 16-colour palette image;
// at 33 x 18 these are the pixels of logoPixmap().
QImage drawLogo(int width, int height);

// A button glyph with its Normal and Disabled images. `name` is one of
// "year_back", "month_back", "month_forward", "year_forward" (16 x 16) or "ok",
// "cancel" (18 x 18); any other name gives a null icon. Where a screen's pixel ratio
// is above 1, each image also comes drawn at 1.5 and 2 times its side, which the icon
// hands out on screens of those ratios instead of a blurred enlargement.
QIcon glyphIcon(const QString& name);

// The two images of a glyph strip: the left and right squares, each with the colour
// of the strip's bottom-left pixel made transparent. A strip that is not twice as
// wide as it is high gives two null images.
struct GlyphImages {
    QImage normal;
    QImage disabled;
};
GlyphImages splitGlyphStrip(const QImage& strip);

} // namespace velorin
