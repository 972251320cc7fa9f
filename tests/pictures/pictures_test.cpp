// The pictures as the windows get them: glyph icons with their two images and the
// transparent corner colour, the logo and the program icon.
#include "resources/pictures.h"

#include <QtTest>

using velorin::GlyphIcon;

namespace {

// Callers pass the icon's own size, so that no scaling blurs the pixels. One fixed format lets
// images from different sources be compared pixel by pixel.
QImage ImageOf(const QIcon& icon, int side, QIcon::Mode mode) {
    return icon.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Any alpha above zero counts, so a half-transparent pixel is opaque here. The column x must lie
// inside the image.
int OpaqueInColumn(const QImage& image, int x) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += qAlpha(image.pixel(x, y)) != 0;
    return count;
}

// True when the picture's point is on its right: the rightmost opaque column (the tip
// of an arrow or finger) holds fewer pixels than the leftmost one (shaft, cuff).
bool PointsRight(const QImage& image) {
    // Skips the transparent margin on each side, then compares the outermost drawn columns. With
    // 0, 6, 6, 4, 1, 0 opaque pixels per column, left stops at 1 and right at 4, and 1 < 6 means
    // it points right. Equal counts give false.
    int left = 0;
    while (left < image.width() && OpaqueInColumn(image, left) == 0)
        ++left;
    int right = image.width() - 1;
    while (right > left && OpaqueInColumn(image, right) == 0)
        --right;
    return OpaqueInColumn(image, right) < OpaqueInColumn(image, left);
}

// The whole value is compared, alpha included. Callers build the colour with qRgb, which sets
// alpha to 255, so a transparent pixel hiding the same colour does not match.
bool HasColour(const QImage& image, QRgb colour) {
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
    void backGlyphsMirrorForwardOnes_data();
    void backGlyphsMirrorForwardOnes();
    void unknownGlyphIsNull();
    void splitStrip_data();
    void splitStrip();
    void splitRejectsStripOfWrongShape();
    void logo();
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
    const QIcon icon = GlyphIcon(name);
    QVERIFY(!icon.isNull());
    // The list must hold exactly this one size, so an extra size fails as surely as a missing one.
    // ImageOf below relies on it to get unscaled pixels.
    QCOMPARE(icon.availableSizes(QIcon::Normal), QList<QSize>{QSize(side, side)});
    QCOMPARE(icon.availableSizes(QIcon::Disabled), QList<QSize>{QSize(side, side)});

    const QImage normal = ImageOf(icon, side, QIcon::Normal);
    const QImage disabled = ImageOf(icon, side, QIcon::Disabled);
    QCOMPARE(normal.size(), QSize(side, side));
    // The corner colour is the background: gone in both images.
    QCOMPARE(qAlpha(normal.pixel(0, side - 1)), 0);
    QCOMPARE(qAlpha(disabled.pixel(0, side - 1)), 0);
    // Shows that clearing the background did not take the glyph's own colour with it.
    QVERIFY(HasColour(normal, mainColour));
    // The disabled image is the greyed one of its own, not Qt's generated one.
    QVERIFY(normal != disabled);
    // The main colour must be gone from the greyed image, except white, which the disabled month
    // arrows may still contain.
    QVERIFY(!HasColour(disabled, mainColour) || mainColour == qRgb(0xff, 0xff, 0xff));
    QVERIFY(HasColour(disabled, qRgb(0x80, 0x80, 0x80)));
}

void PicturesTest::backGlyphsMirrorForwardOnes_data() {
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::newRow("year") << "year_back" << "year_forward";
    QTest::newRow("month") << "month_back" << "month_forward";
}

void PicturesTest::backGlyphsMirrorForwardOnes() {
    QFETCH(QString, back);
    QFETCH(QString, forward);
    // Size 16 is the side that glyph_data lists for all four arrows.
    const QImage backImage = ImageOf(GlyphIcon(back), 16, QIcon::Normal);
    const QImage forwardImage = ImageOf(GlyphIcon(forward), 16, QIcon::Normal);
    // Direction is checked before the mirror comparison, because two arrows swapped with each
    // other would still be mirror images.
    QVERIFY(PointsRight(forwardImage));
    QVERIFY(!PointsRight(backImage));
    // Flips left to right only; rows keep their order, and every pixel must agree.
    QCOMPARE(backImage, forwardImage.mirrored(true, false));
}

void PicturesTest::unknownGlyphIsNull() {
    // A picture named logo exists in the resources but is not a glyph. The last name below holds a
    // path that leads back to the ok picture. Being able to find a file is therefore not enough:
    // the name itself must be that of a glyph.
    QVERIFY(GlyphIcon(QStringLiteral("logo")).isNull());
    QVERIFY(GlyphIcon(QString()).isNull());
    QVERIFY(GlyphIcon(QStringLiteral("../velorin/ok")).isNull());
}

void PicturesTest::splitStrip_data() {
    QTest::addColumn<QImage>("strip");
    // 4 x 2: the key colour (bottom-left) sits in both halves; red and blue stay.
    const QRgb key = qRgb(0x80, 0x80, 0);
    const QRgb red = qRgb(0xff, 0, 0);
    const QRgb blue = qRgb(0, 0, 0xff);
    // Columns 0 and 1 are the normal image, columns 2 and 3 the disabled one. Each half has its
    // colour on one diagonal and the key on the other, so a wrong cut or swapped halves show up at
    // once.
    QImage direct(4, 2, QImage::Format_RGB32);
    const QRgb pixels[2][4] = {{red, key, blue, key}, {key, red, key, blue}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            direct.setPixel(x, y, pixels[y][x]);
    QTest::newRow("direct colour") << direct;
    // The same as a palette image holding the key twice: both entries go.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // The key sits at entries 1 and 3. The table must be set before the pixels, since setPixel on
    // an indexed image takes a position in this table, not a colour.
    indexed.setColorTable({red, key, blue, key});
    // Gives the same colours as the direct strip. The bottom-left corner uses entry 3 but the key
    // pixel at (1, 0) uses entry 1, so clearing only the corner's own entry would leave that pixel
    // opaque.
    const int indices[2][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            indexed.setPixel(x, y, uint(indices[y][x]));
    QTest::newRow("palette") << indexed;
}

void PicturesTest::splitStrip() {
    QFETCH(QImage, strip);
    const velorin::GlyphImages images = velorin::SplitGlyphStrip(strip);
    // The two rows bring strips of different formats, so both halves are converted before their
    // pixels are read.
    const QImage normal = images.normal.convertToFormat(QImage::Format_ARGB32);
    const QImage disabled = images.disabled.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(normal.size(), QSize(2, 2));
    QCOMPARE(disabled.size(), QSize(2, 2));
    // qRgb carries full alpha, so this asks for an opaque red pixel, not just a red one.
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
    // A strip is two squares side by side, twice as wide as it is high; 4 x 4 is not. A wrong
    // shape, like a null image, gives null images back.
    QImage square(4, 4, QImage::Format_RGB32);
    square.fill(Qt::red);
    QVERIFY(velorin::SplitGlyphStrip(square).normal.isNull());
    QVERIFY(velorin::SplitGlyphStrip(QImage()).disabled.isNull());
}

void PicturesTest::logo() {
    const QImage logo = velorin::LogoPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(logo.size(), QSize(33, 18));
    // The logo must come out of the resource pixel for pixel, with no scaling or recolouring.
    QCOMPARE(logo, QImage(QStringLiteral(":/velorin/logo.png")).convertToFormat(QImage::Format_ARGB32));
    // Purple ground, opaque all over, and a yellow sun on it.
    QCOMPARE(logo.pixel(0, 0), qRgb(0x80, 0, 0x80));
    // Row 17 is the last of 18, so this is the bottom-left corner. In a glyph strip that corner
    // names the colour to clear; in the logo it stays purple.
    QCOMPARE(logo.pixel(0, 17), qRgb(0x80, 0, 0x80));
    QVERIFY(HasColour(logo, qRgb(0xff, 0xff, 0)));
    QVERIFY(!logo.hasAlphaChannel() || OpaqueInColumn(logo, 0) == 18);
}

void PicturesTest::appIcon() {
    const QIcon icon = velorin::AppIcon();
    // One size only: every size offered is converted for the window manager at each show.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // The corner is see-through and the middle is solid, so the icon has kept its alpha channel.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(8, 8)), 255);
    // Premultiplied: the transparent pixels compare equal whatever colour they hide.
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QImage(QStringLiteral(":/velorin/app_icon.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void PicturesTest::resourcesHoldTheSamePictures_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"year_back", "month_back", "month_forward", "year_forward", "ok", "cancel"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PicturesTest::resourcesHoldTheSamePictures() {
    QFETCH(QString, name);
    const QIcon icon = GlyphIcon(name);
    const QImage strip(QStringLiteral(":/velorin/%1.png").arg(name));
    // Must come before the height is used: a null strip has height 0 and no halves to compare.
    QVERIFY(!strip.isNull());
    // Each half is a square, so the strip's height is also the side of the icon.
    const int side = strip.height();
    const velorin::GlyphImages fromResource = velorin::SplitGlyphStrip(strip);
    // Ties the two routes together: the icon built from a name must equal the strip cut by hand,
    // in the normal and in the disabled image.
    QCOMPARE(ImageOf(icon, side, QIcon::Normal), fromResource.normal.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(ImageOf(icon, side, QIcon::Disabled), fromResource.disabled.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
