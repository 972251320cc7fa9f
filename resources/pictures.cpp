#include "resources/pictures.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

// The pictures' resources live in a static library: naming their init here makes
// the linker keep them. Q_INIT_RESOURCE must be used outside any namespace.
static void InitPictureResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(velorin);
        return true;
    }();
    (void)done;
}

namespace velorin {

namespace {

struct PictureData {
    const char* name;
    int width;
    int height;
    int transparentIndex; // -1: none
    const unsigned char* pixels;
};

// The pixels are compiled in: building an image from them costs no file lookup, no
// image-format plugin scan and no decoding at start-up. The same pictures are in
// the resources as ":/velorin/<name>.png".
#include "resources/pictures_data.inc"

// The picture's palette image, or a null image for an unknown name.
QImage Picture(std::string_view name) {
    InitPictureResources();
    for (const PictureData& picture : kPictures) {
        if (name != picture.name)
            continue;
        QImage image(picture.width, picture.height, QImage::Format_Indexed8);
        QList<QRgb> table(std::begin(kPalette), std::end(kPalette));
        if (picture.transparentIndex >= 0)
            table[picture.transparentIndex] = qRgba(0, 0, 0, 0);
        image.setColorTable(table);
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(image.scanLine(y), picture.pixels + y * picture.width, std::size_t(picture.width));
        return image;
    }
    return {};
}

// Every pixel of the bottom-left pixel's colour becomes transparent. For a palette
// image this touches the palette, not the pixels.
QImage WithBottomLeftTransparent(QImage image) {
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

constexpr std::string_view kGlyphNames[] = {"year_back",    "month_back", "month_forward",
                                             "year_forward", "ok",         "cancel"};

} // namespace

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(Picture("app_icon")));
    return icon;
}

QPixmap LogoPixmap() {
    return QPixmap::fromImage(Picture("logo"));
}

GlyphImages SplitGlyphStrip(const QImage& strip) {
    const int side = strip.height();
    if (strip.isNull() || strip.width() != 2 * side)
        return {};
    const QImage transparent = WithBottomLeftTransparent(strip);
    return {transparent.copy(0, 0, side, side), transparent.copy(side, 0, side, side)};
}

QIcon GlyphIcon(const QString& name) {
    const QByteArray latin1 = name.toLatin1();
    const std::string_view key(latin1.constData(), std::size_t(latin1.size()));
    if (std::find(std::begin(kGlyphNames), std::end(kGlyphNames), key) == std::end(kGlyphNames))
        return {};
    const GlyphImages images = SplitGlyphStrip(Picture(key));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(images.normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(images.disabled), QIcon::Disabled);
    return icon;
}

} // namespace velorin
