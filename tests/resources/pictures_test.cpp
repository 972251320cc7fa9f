// The pictures as the windows get them: glyph icons with their two images and the
// transparent corner colour, the logo and the program icon.
#include "resources/pictures.h"

#include <QtTest>

using velorin::glyphIcon;

namespace {

QImage imageOf(const QIcon& icon, int side, QIcon::Mode mode) {
    // Ratio 1 whatever the screen's: the plain picture.
    return icon.pixmap(QSize(side, side), 1.0, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

int opaqueInColumn(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += qAlpha(image.pixel(x, y)) != 0;
    return count;
}

// True when the picture's point is on its right: the rightmost opaque column (the tip
// of an arrow or finger) holds fewer pixels than the leftmost one (shaft, cuff).
bool pointsRight(const QImage& image) {
    int left = 0;
    while (left < image.width() && opaqueInColumn(image, left) == 0)
        ++left;
    int right = image.width() - 1;
    while (right > left && opaqueInColumn(image, right) == 0)
        --right;
    return opaqueInColumn(image, right) < opaqueInColumn(image, left);
}

// True when every pixel is either see-through or one of the 16 colours, fully opaque:
// a picture that was smoothed on its way has blended colours.
bool onlyPaletteColours(const QImage& image) {
    static const QList<QRgb> palette = [] {
        QList<QRgb> colours;
        for (int r : {0, 0x80, 0xff})
            for (int g : {0, 0x80, 0xff})
                for (int b : {0, 0x80, 0xff})
                    colours.append(qRgb(r, g, b));
        colours.append(qRgb(0xc0, 0xc0, 0xc0));
        return colours;
    }();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) != 0 && (qAlpha(pixel) != 255 || !palette.contains(pixel)))
                return false;
        }
    return true;
}

bool hasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void glyph_data();
    void glyph();
    void glyphAtPixelRatio_data();
    void glyphAtPixelRatio();
    void backGlyphsMirrorForwardOnes_data();
    void backGlyphsMirrorForwardOnes();
    void unknownGlyphIsNull();
    void splitStrip_data();
    void splitStrip();
    void splitRejectsStripOfWrongShape();
    void logo();
    void logoDrawnAtAnySize_data();
    void logoDrawnAtAnySize();
    void logoForBox_data();
    void logoForBox();
    void appIcon();
    void resourcesHoldTheSamePictures_data();
    void resourcesHoldTheSamePictures();
};

void PicturesTest::glyph_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRgb>("mainColour");
    QTest::newRow("year_back") << "year_back" << 16 << qRgb(0, 0x80, 0);
    QTest::newRow("month_back") << "month_back" << 16 << qRgb(0xff, 0xff, 0xff);
    QTest::newRow("month_forward") << "month_forward" << 16 << qRgb(0xff, 0xff, 0xff);
    QTest::newRow("year_forward") << "year_forward" << 16 << qRgb(0, 0x80, 0);
    QTest::newRow("ok") << "ok" << 18 << qRgb(0, 0x80, 0);
    QTest::newRow("cancel") << "cancel" << 18 << qRgb(0xff, 0, 0);
}

void PicturesTest::glyph() {
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(QRgb, mainColour);
    const QIcon icon = glyphIcon(name);
    QVERIFY(!icon.isNull());
    // The larger images only on a screen that needs them (CMake runs this test at 1 and 2).
    const QList<QSize> sizes =
        qApp->devicePixelRatio() > 1
            ? QList<QSize>{QSize(side, side), QSize(side, side) * 1.5, QSize(side, side) * 2}
            : QList<QSize>{QSize(side, side)};
    QCOMPARE(icon.availableSizes(QIcon::Normal), sizes);
    QCOMPARE(icon.availableSizes(QIcon::Disabled), sizes);

    const QImage normal = imageOf(icon, side, QIcon::Normal);
    const QImage disabled = imageOf(icon, side, QIcon::Disabled);
    QCOMPARE(normal.size(), QSize(side, side));
    // The corner colour is the background: gone in both images.
    QCOMPARE(qAlpha(normal.pixel(0, side - 1)), 0);
    QCOMPARE(qAlpha(disabled.pixel(0, side - 1)), 0);
    QVERIFY(hasColour(normal, mainColour));
    // The disabled image is the greyed one of its own, not Qt's generated one.
    QVERIFY(normal != disabled);
    QVERIFY(!hasColour(disabled, mainColour) || mainColour == qRgb(0xff, 0xff, 0xff));
    QVERIFY(hasColour(disabled, qRgb(0x80, 0x80, 0x80)));
}

void PicturesTest::glyphAtPixelRatio_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("suffix");
    for (const QByteArray name :
         {"year_back", "month_back", "month_forward", "year_forward", "ok", "cancel"}) {
        const int side = name == "ok" || name == "cancel" ? 18 : 16;
        QTest::addRow("%s 1.5x", name.constData())
            << QString::fromLatin1(name) << side << 1.5 << "@1.5x";
        QTest::addRow("%s 2x", name.constData())
            << QString::fromLatin1(name) << side << 2.0 << "@2x";
    }
}

// What a button on a screen of that ratio paints: the glyph drawn for the ratio,
// pixel for pixel, not the small one enlarged.
void PicturesTest::glyphAtPixelRatio() {
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(qreal, ratio);
    QFETCH(QString, suffix);
    if (qApp->devicePixelRatio() <= 1)
        QSKIP("the larger images come only where a screen needs them; see pictures_test_2x");
    const QIcon icon = glyphIcon(name);
    const velorin::GlyphImages drawn =
        velorin::splitGlyphStrip(QImage(QStringLiteral(":/velorin/%1%2.png").arg(name, suffix)));
    QCOMPARE(drawn.normal.size(), QSize(side, side) * ratio);
    for (const auto& [mode, expected] :
         {std::pair{QIcon::Normal, drawn.normal}, std::pair{QIcon::Disabled, drawn.disabled}}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio, mode);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(side, side));
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(side, side) * ratio);
        QVERIFY(onlyPaletteColours(image));
        QImage expectedImage = expected.convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1); // ":/…@2x.png" loads with a ratio of 2 by its name
        expectedImage.setDevicePixelRatio(1);
        QCOMPARE(image, expectedImage);
        // The transparent-corner rule holds at every size.
        QCOMPARE(qAlpha(image.pixel(0, image.height() - 1)), 0);
    }
}

void PicturesTest::backGlyphsMirrorForwardOnes_data() {
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::newRow("year") << "year_back"
                          << "year_forward";
    QTest::newRow("month") << "month_back"
                           << "month_forward";
}

void PicturesTest::backGlyphsMirrorForwardOnes() {
    QFETCH(QString, back);
    QFETCH(QString, forward);
    const QImage backImage = imageOf(glyphIcon(back), 16, QIcon::Normal);
    const QImage forwardImage = imageOf(glyphIcon(forward), 16, QIcon::Normal);
    QVERIFY(pointsRight(forwardImage));
    QVERIFY(!pointsRight(backImage));
    QCOMPARE(backImage, forwardImage.mirrored(true, false));
}

void PicturesTest::unknownGlyphIsNull() {
    QVERIFY(glyphIcon(QStringLiteral("logo")).isNull());
    QVERIFY(glyphIcon(QString()).isNull());
    QVERIFY(glyphIcon(QStringLiteral("../velorin/ok")).isNull());
}

void PicturesTest::splitStrip_data() {
    QTest::addColumn<QImage>("strip");
    // 4 x 2: the key colour (bottom-left) sits in both halves; red and blue stay.
    const QRgb key = qRgb(0x80, 0x80, 0);
    const QRgb red = qRgb(0xff, 0, 0);
    const QRgb blue = qRgb(0, 0, 0xff);
    QImage direct(4, 2, QImage::Format_RGB32);
    const QRgb pixels[2][4] = {{red, key, blue, key}, {key, red, key, blue}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            direct.setPixel(x, y, pixels[y][x]);
    QTest::newRow("direct colour") << direct;
    // The same as a palette image holding the key twice: both entries go.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({red, key, blue, key});
    const int indices[2][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            indexed.setPixel(x, y, uint(indices[y][x]));
    QTest::newRow("palette") << indexed;
}

void PicturesTest::splitStrip() {
    QFETCH(QImage, strip);
    const velorin::GlyphImages images = velorin::splitGlyphStrip(strip);
    const QImage normal = images.normal.convertToFormat(QImage::Format_ARGB32);
    const QImage disabled = images.disabled.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(normal.size(), QSize(2, 2));
    QCOMPARE(disabled.size(), QSize(2, 2));
    QCOMPARE(normal.pixel(0, 0), qRgb(0xff, 0, 0));
    QCOMPARE(qAlpha(normal.pixel(1, 0)), 0);
    QCOMPARE(qAlpha(normal.pixel(0, 1)), 0);
    QCOMPARE(normal.pixel(1, 1), qRgb(0xff, 0, 0));
    QCOMPARE(disabled.pixel(0, 0), qRgb(0, 0, 0xff));
    QCOMPARE(qAlpha(disabled.pixel(1, 0)), 0);
    QCOMPARE(qAlpha(disabled.pixel(0, 1)), 0);
    QCOMPARE(disabled.pixel(1, 1), qRgb(0, 0, 0xff));
    // The caller's strip is left as it was.
    QCOMPARE(qAlpha(strip.pixel(0, 1)), 255);
}

void PicturesTest::splitRejectsStripOfWrongShape() {
    QImage square(4, 4, QImage::Format_RGB32);
    square.fill(Qt::red);
    QVERIFY(velorin::splitGlyphStrip(square).normal.isNull());
    QVERIFY(velorin::splitGlyphStrip(QImage()).disabled.isNull());
}

void PicturesTest::logo() {
    const QImage logo = velorin::logoPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(logo.size(), QSize(33, 18));
    QCOMPARE(logo,
             QImage(QStringLiteral(":/velorin/logo.png")).convertToFormat(QImage::Format_ARGB32));
    // Purple ground, opaque all over, and a yellow sun on it.
    QCOMPARE(logo.pixel(0, 0), qRgb(0x80, 0, 0x80));
    QCOMPARE(logo.pixel(0, 17), qRgb(0x80, 0, 0x80));
    QVERIFY(hasColour(logo, qRgb(0xff, 0xff, 0)));
    QVERIFY(!logo.hasAlphaChannel() || opaqueInColumn(logo, 0) == 18);
}

void PicturesTest::logoDrawnAtAnySize_data() {
    QTest::addColumn<QString>("resource");
    QTest::newRow("1x") << "logo";
    QTest::newRow("1.5x") << "logo@1.5x";
    QTest::newRow("2x") << "logo@2x";
}

// The program draws the logo itself at the size it needs; the generator drew the same
// design at these sizes on its own, in another language.
void PicturesTest::logoDrawnAtAnySize() {
    QFETCH(QString, resource);
    const QImage expected = QImage(QStringLiteral(":/velorin/%1.png").arg(resource))
                                .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    QImage drawn = velorin::drawLogo(expected.width(), expected.height())
                       .convertToFormat(QImage::Format_ARGB32);
    drawn.setDevicePixelRatio(expected.devicePixelRatio());
    QCOMPARE(drawn, expected);
}

void PicturesTest::logoForBox_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("device");
    QTest::newRow("main window 1x") << QSize(41, 33) << 1.0 << QSize(41, 33);
    QTest::newRow("main window 1.5x") << QSize(41, 33) << 1.5 << QSize(62, 50);
    QTest::newRow("main window 2x") << QSize(41, 33) << 2.0 << QSize(82, 66);
    QTest::newRow("about box 1.5x") << QSize(98, 82) << 1.5 << QSize(147, 123);
    QTest::newRow("empty box") << QSize(0, 0) << 2.0 << QSize(0, 0);
}

void PicturesTest::logoForBox() {
    QFETCH(QSize, box);
    QFETCH(qreal, ratio);
    QFETCH(QSize, device);
    const QPixmap pixmap = velorin::logoPixmap(box, ratio);
    QCOMPARE(pixmap.size(), device);
    if (device.isEmpty())
        return;
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(onlyPaletteColours(image));
    QCOMPARE(image.pixel(0, 0), qRgb(0x80, 0, 0x80));
    // The sun's centre (9.5, 9 of 33 x 18) is yellow, wherever it lands.
    QCOMPARE(image.pixel(int(9.5 / 33 * device.width()), int(9.0 / 18 * device.height())),
             qRgb(0xff, 0xff, 0));
}

void PicturesTest::appIcon() {
    const QIcon icon = velorin::appIcon();
    // What X11's icon property is made of: the pixmap of each size offered, at the
    // screen's ratio (CMake runs this test at 1 and 2). Each is the desktop entry's
    // icon of that size, pixel for pixel.
    QList<int> sides;
    for (const QSize& size : icon.availableSizes()) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(1.0); // the property's pixels are device ones
        QCOMPARE(image.width(), image.height());
        sides.append(image.width());
        const QImage shipped =
            QImage(QStringLiteral(VELORIN_ICONS_DIR "/velorin-%1.png").arg(image.width()))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!shipped.isNull(), qPrintable(QString::number(image.width())));
        // Premultiplied: the transparent pixels compare equal whatever colour they hide.
        QCOMPARE(image, shipped);
    }
    QCOMPARE(sides, (QList<int>{16, 32, 48}));
    // Painted at any size, sharp: whole design pixels, the nearest multiple of 16.
    const QImage painted = icon.pixmap(QSize(22, 22), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(painted.size(), QSize(48, 48));
    QVERIFY(onlyPaletteColours(painted));
    const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(small.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(small.pixel(8, 8)), 255);
    QCOMPARE(painted.pixel(3 * 8 + 1, 3 * 8 + 1), small.pixel(8, 8));
}

void PicturesTest::resourcesHoldTheSamePictures_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"year_back", "month_back", "month_forward", "year_forward", "ok", "cancel"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PicturesTest::resourcesHoldTheSamePictures() {
    QFETCH(QString, name);
    const QIcon icon = glyphIcon(name);
    const QImage strip(QStringLiteral(":/velorin/%1.png").arg(name));
    QVERIFY(!strip.isNull());
    const int side = strip.height();
    const velorin::GlyphImages fromResource = velorin::splitGlyphStrip(strip);
    QCOMPARE(imageOf(icon, side, QIcon::Normal),
             fromResource.normal.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(imageOf(icon, side, QIcon::Disabled),
             fromResource.disabled.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
