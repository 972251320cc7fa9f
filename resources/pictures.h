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

// The 16 x 16 icon shared by all windows.
QIcon AppIcon();

// The logo, 33 x 18: a yellow sun and a crescent moon on purple.
QPixmap LogoPixmap();

// A button glyph with its Normal and Disabled images. `name` is one of
// "year_back", "month_back", "month_forward", "year_forward" (16 x 16) or "ok",
// "cancel" (18 x 18); any other name gives a null icon.
QIcon GlyphIcon(const QString& name);

// The two images of a glyph strip: the left and right squares, each with the colour
// of the strip's bottom-left pixel made transparent. A strip that is not twice as
// wide as it is high gives two null images.
struct GlyphImages {
    QImage normal;
    QImage disabled;
};
GlyphImages SplitGlyphStrip(const QImage& strip);

} // namespace velorin
