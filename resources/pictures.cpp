#include "resources/pictures.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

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
QImage picture(std::string_view name) {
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
            std::memcpy(image.scanLine(y), picture.pixels + y * picture.width,
                        std::size_t(picture.width));
        return image;
    }
    return {};
}

// Every pixel of the bottom-left pixel's colour becomes transparent. For a palette
// image this touches the palette, not the pixels.
QImage withBottomLeftTransparent(QImage image) {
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

// The suffixes of the pictures drawn for larger pixel ratios, besides the plain one.
constexpr std::string_view kRatioSuffixes[] = {"", "@1.5x", "@2x"};

// Indices of the logo's colours in kPalette.
constexpr int kPurple = 5;
constexpr int kSilver = 7;
constexpr int kYellow = 11;
constexpr int kWhite = 15;

// The logo in the design's units: 33 across, 18 down; each pixel is sampled at its
// centre. Same arithmetic as make_pictures.py, so that 33 x 18 gives the compiled
// pixels; what depends on one axis only is worked out once per column or row.
struct LogoAxis {
    double toSun;          // from the sun's centre
    double toSunSquared;   // also the moon's, which is level with the sun
    double toShadeSquared; // from the centre of the disc cut out of the moon
    double toMoonSquared;
    int unit; // the design's whole unit, for the stars
};

LogoAxis axis(int pixel, int pixels, int units, double sun, double moon, double shade) {
    const double at = (pixel + 0.5) * units / pixels;
    return {at - sun, (at - sun) * (at - sun), (at - shade) * (at - shade), (at - moon) * (at - moon),
            int(at)};
}

LogoAxis columnAxis(int x, int width) {
    return axis(x, width, 33, 9.5, 24.0, 26.6);
}
LogoAxis rowAxis(int y, int height) {
    return axis(y, height, 18, 9.0, 9.0, 7.6);
}

// The palette index of the logo's point at `column`, `row`, stars aside.
int logoColour(const LogoAxis& column, const LogoAxis& row) {
    int colour = kPurple;
    // Sun: a disc with four straight and four diagonal rays.
    const double dx = column.toSun;
    const double dy = row.toSun;
    const double reach = column.toSunSquared + row.toSunSquared;
    const bool straight = (std::abs(dx) < 0.6 || std::abs(dy) < 0.6) && reach <= 7.6 * 7.6;
    const bool diagonal =
        std::abs(std::abs(dx) - std::abs(dy)) < 0.6 && 5.0 * 5.0 <= reach && reach <= 6.8 * 6.8;
    if (reach <= 4.2 * 4.2 || straight || diagonal)
        colour = kYellow;
    // Moon: a disc less a disc shifted up and right, shaded along the inner edge.
    const double shade = column.toShadeSquared + row.toShadeSquared;
    if (column.toMoonSquared + row.toSunSquared <= 6.0 * 6.0 && !(shade <= 5.0 * 5.0))
        colour = shade <= 6.2 * 6.2 ? kSilver : kWhite;
    return colour;
}

// The four stars, each a whole design unit, over one row of the logo.
void drawStars(uchar* line, const QList<LogoAxis>& columns, const LogoAxis& row) {
    constexpr int kStars[][2] = {{30, 2}, {29, 15}, {17, 2}, {31, 11}};
    for (const auto& star : kStars) {
        if (row.unit != star[1])
            continue;
        for (qsizetype x = 0; x < columns.size(); ++x)
            if (columns[x].unit == star[0])
                line[x] = kWhite;
    }
}

} // namespace

namespace {

// The icon's design enlarged by whole pixels, to the multiple of 16 nearest to each
// size asked (16 at least): never blurred, and the same pixels as the desktop
// entry's icons at those sizes.
class PixelArtIcon final : public QIconEngine {
public:
    explicit PixelArtIcon(QImage design) : design_(std::move(design)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal) override {
        const int side = std::max(1, int(std::lround(std::min(size.width(), size.height()) / 16.0))) * 16;
        return QPixmap::fromImage(design_.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    // X11's icon property holds the pixmap of each size offered, taken at the
    // screen's ratio: the sizes offered are those that come out 16, 32 and 48
    // device pixels there.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        QList<QSize> sizes;
        for (const int device : {16, 32, 48}) {
            const int side = std::max(1, int(std::lround(device / ratio)));
            sizes.append(QSize(side, side));
        }
        return sizes;
    }
    bool isNull() override { return design_.isNull(); }
    QString key() const override { return QStringLiteral("VelorinPixelArtIcon"); }
    QIconEngine* clone() const override { return new PixelArtIcon(*this); }

private:
    QImage design_;
};

} // namespace

QIcon appIcon() {
    return QIcon(new PixelArtIcon(picture("app_icon")));
}

QPixmap logoPixmap() {
    return QPixmap::fromImage(picture("logo"));
}

QImage drawLogo(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(std::begin(kPalette), std::end(kPalette)));
    QList<LogoAxis> columns;
    columns.reserve(width);
    for (int x = 0; x < width; ++x)
        columns.append(columnAxis(x, width));
    for (int y = 0; y < height; ++y) {
        const LogoAxis row = rowAxis(y, height);
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = uchar(logoColour(columns[x], row));
        drawStars(line, columns, row);
    }
    return image;
}

QPixmap logoPixmap(QSize box, qreal devicePixelRatio) {
    const QSize device = box * devicePixelRatio; // rounds as QLabel does for its contents
    QPixmap pixmap = QPixmap::fromImage(drawLogo(device.width(), device.height()));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

GlyphImages splitGlyphStrip(const QImage& strip) {
    const int side = strip.height();
    if (strip.isNull() || strip.width() != 2 * side)
        return {};
    const QImage transparent = withBottomLeftTransparent(strip);
    return {transparent.copy(0, 0, side, side), transparent.copy(side, 0, side, side)};
}

QIcon glyphIcon(const QString& name) {
    const QByteArray latin1 = name.toLatin1();
    const std::string_view key(latin1.constData(), std::size_t(latin1.size()));
    if (std::find(std::begin(kGlyphNames), std::end(kGlyphNames), key) == std::end(kGlyphNames))
        return {};
    QIcon icon;
    // The larger images only where a screen needs them: each costs start-up time.
    const bool large = qGuiApp && qGuiApp->devicePixelRatio() > 1;
    for (std::string_view suffix : kRatioSuffixes) {
        if (!large && !suffix.empty())
            break;
        const GlyphImages images = splitGlyphStrip(picture(std::string(key).append(suffix)));
        icon.addPixmap(QPixmap::fromImage(images.normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(images.disabled), QIcon::Disabled);
    }
    return icon;
}

} // namespace velorin
