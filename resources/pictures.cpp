#include "resources/pictures.h"

#include <QImage>

#include <algorithm>
#include <iterator>

// The pictures live in a static library: naming its resource init here makes the
// linker keep them. Q_INIT_RESOURCE must be used outside any namespace.
static void InitPictureResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(velorin);
        return true;
    }();
    (void)done;
}

namespace velorin {

namespace {

QString ResourcePath(const QString& name) {
    InitPictureResources();
    return QStringLiteral(":/velorin/") + name + QStringLiteral(".png");
}

// Every pixel of the bottom-left pixel's colour becomes transparent. The glyphs load
// as palette images, so this touches the palette, not the pixels.
QImage WithBottomLeftTransparent(QImage image) {
    if (image.isNull())
        return image;
    const QRgb key = image.pixel(0, image.height() - 1) | 0xff000000u;
    if (image.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& colour : table) {
            if ((colour | 0xff000000u) == key)
                colour = qRgba(0, 0, 0, 0);
        }
        image.setColorTable(table);
        return image;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xff000000u) == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

} // namespace

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(ResourcePath(QStringLiteral("app_icon"))));
    return icon;
}

QPixmap LogoPixmap() {
    return QPixmap(ResourcePath(QStringLiteral("logo")));
}

GlyphImages SplitGlyphStrip(const QImage& strip) {
    const int side = strip.height();
    if (strip.isNull() || strip.width() != 2 * side)
        return {};
    const QImage transparent = WithBottomLeftTransparent(strip);
    return {transparent.copy(0, 0, side, side), transparent.copy(side, 0, side, side)};
}

QIcon GlyphIcon(const QString& name) {
    static const QLatin1String kNames[] = {
        QLatin1String("year_back"),    QLatin1String("month_back"), QLatin1String("month_forward"),
        QLatin1String("year_forward"), QLatin1String("ok"),         QLatin1String("cancel"),
    };
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
        return {};
    const GlyphImages images = SplitGlyphStrip(QImage(ResourcePath(name)));
    if (images.normal.isNull())
        return {};
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(images.normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(images.disabled), QIcon::Disabled);
    return icon;
}

} // namespace velorin
