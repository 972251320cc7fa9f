// Lettering the program colours itself (the design's black, or the grid font's
// colour) on grounds the desktop's palette gives: the weekday header on the button
// face, the days on a background that is a system colour, "Actual Date:" in the
// About box, the font dialog's sample and the colour dialog's luminance arrow on the
// window. Under a dark palette each must stand out by
// 3:1 or more; where black already does, it stays black, pixel for pixel.
#include "app/main_window.h"
#include "dialogs/about_box.h"
#include "dialogs/font_dialog.h"
#include "dialogs/luminance_bar.h"
#include "month/legible_ink.h"
#include "tests/support/color_scheme.h"
#include "month/month_grid.h"
#include "platform/host.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace velorin;
using namespace velorin::testing;

namespace {

// WCAG 2's contrast ratio, worked out here from its definition rather than taken
// from the program.
double luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
           0.0722 * linear(qBlue(pixel));
}
double contrastOf(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What one place painted: its picture, the part of it the lettering lies in, and
// the ground there.
struct Painted {
    QImage image;
    QRect lettering;
    QRgb ground = 0;
};

int count(const Painted& painted, QRgb colour) {
    int count = 0;
    for (int y = painted.lettering.top(); y <= painted.lettering.bottom(); ++y)
        for (int x = painted.lettering.left(); x <= painted.lettering.right(); ++x)
            count += (painted.image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

// The pixel of the lettering that stands out most from the ground.
QRgb boldestOf(const Painted& painted) {
    QRgb boldest = painted.ground;
    for (int y = painted.lettering.top(); y <= painted.lettering.bottom(); ++y)
        for (int x = painted.lettering.left(); x <= painted.lettering.right(); ++x) {
            const QRgb pixel = painted.image.pixel(x, y);
            if (contrastOf(pixel, painted.ground) > contrastOf(boldest, painted.ground))
                boldest = pixel;
        }
    return boldest;
}

QImage grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The weekday header of a grid with the design's black font, on the button face.
Painted header() {
    MonthGrid grid;
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
    grid.resize(472, 274);
    const QImage image = grab(grid);
    const QRect cell = grid.cellRect(3, 0).adjusted(2, 2, -2, -2); // inside the bevel
    return {image, cell, grid.palette().color(QPalette::Button).rgb()};
}

// The day numbers of a grid whose background is the system's window colour, as a
// hand-edited settings file may give it.
Painted daysOnSystemColour() {
    // The 31st, selected in column 1 of week row 6: clear of the cell looked at.
    MonthGrid grid(nullptr, [] { return QDate(2015, 8, 31); });
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
    grid.setColor(StoredColor(0x80000005)); // the window colour, painted as the palette's base
    grid.resize(472, 274);
    const QImage image = grab(grid);
    return {image, grid.cellRect(3, 3), grid.palette().color(QPalette::Base).rgb()};
}

// "Actual Date:" in the About box, on the window.
Painted aboutCaption() {
    AboutBox box;
    box.show();
    const QPoint at = box.todayCaption()->mapTo(&box, QPoint(0, 0));
    return {grab(box), QRect(at, box.todayCaption()->size()),
            box.palette().color(QPalette::Window).rgb()};
}

// The font dialog's sample with "Black" chosen, as the grid's font starts.
Painted fontSample() {
    FontDialog dialog;
    dialog.load(QFont(QStringLiteral("DejaVu Sans"), 20), 0);
    dialog.show();
    const QPoint at = dialog.sample()->mapTo(&dialog, QPoint(0, 0));
    return {grab(dialog), QRect(at, dialog.sample()->size()),
            dialog.palette().color(QPalette::Window).rgb()};
}

// The colour dialog's arrow beside its luminance bar, on the window.
Painted luminanceArrow() {
    QWidget window; // the bar paints only its own part; the window fills the rest
    window.setAutoFillBackground(true);
    auto* bar = new LuminanceBar(&window);
    bar->mark(0, 0, 120);
    window.resize(bar->size());
    const QImage image = grab(window);
    const QRect arrow(bar->width() - 7, 0, 7, bar->height());
    return {image, arrow, window.palette().color(QPalette::Window).rgb()};
}

using Place = std::function<Painted()>;

} // namespace

Q_DECLARE_METATYPE(Place)

class TestLetteringContrast : public QObject {
    Q_OBJECT

    QPalette standard_;

private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("Velorin"));
        standard_ = QApplication::palette();
    }
    void cleanup() { QApplication::setPalette(standard_); }

    // The ratio against WCAG's own figures.
    void ratio_data() {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("expected");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same") << QColor(0x42, 0x42, 0x45) << QColor(0x42, 0x42, 0x45) << 1.0;
        QTest::newRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("black on qt6ct darker's button")
            << QColor(Qt::black) << QColor(0x42, 0x42, 0x45) << 2.10;
    }
    void ratio() {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, expected);
        QCOMPARE(std::round(contrastRatio(first, second) * 100) / 100, expected);
        QCOMPARE(std::round(contrastOf(first.rgb(), second.rgb()) * 100) / 100, expected);
    }

    // Each place under each palette: the lettering's ink as found in the picture, and
    // how far it stands out from its ground.
    void lettering_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("expected");
        // qt6ct's "darker" scheme: white text on dark grey.
        const QPalette darker = colorScheme(QColor(0x42, 0x42, 0x45), QColor(Qt::white),
                                       QColor(0x22, 0x20, 0x20), QColor(Qt::white));
        // Light grounds whose text roles are not black: black must stay black.
        const QPalette light = colorScheme(QColor(0xef, 0xef, 0xef), QColor(0x00, 0x00, 0x80),
                                      QColor(0xef, 0xef, 0xef), QColor(0x00, 0x64, 0x00));
        const struct {
            const char* name;
            Place place;
        } places[] = {{"weekday header", header},
                      {"days on a system colour", daysOnSystemColour},
                      {"About's Actual Date", aboutCaption},
                      {"font sample", fontSample},
                      {"luminance arrow", luminanceArrow}};
        for (const auto& [name, place] : places) {
            QTest::addRow("%s, dark", name) << place << darker << QColor(Qt::white);
            QTest::addRow("%s, light", name) << place << light << QColor(Qt::black);
        }
    }
    void lettering() {
        QFETCH(Place, place);
        QFETCH(QPalette, palette);
        QFETCH(QColor, expected);
        QApplication::setPalette(palette);
        const Painted painted = place();
        const QRgb boldest = boldestOf(painted);
        const double contrast = contrastOf(boldest, painted.ground);
        qInfo("ink %s on %s: %.2f:1", qPrintable(QColor(boldest).name()),
              qPrintable(QColor(painted.ground).name()), contrast);
        QCOMPARE(QColor(boldest), expected);
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
        // Nothing of the other candidate: the text colour where black stays, black
        // where the text colour takes over.
        if (expected == QColor(Qt::black)) {
            QCOMPARE(count(painted, palette.color(QPalette::ButtonText).rgb()), 0);
            QCOMPARE(count(painted, palette.color(QPalette::WindowText).rgb()), 0);
        } else {
            QCOMPARE(count(painted, qRgb(0, 0, 0)), 0);
        }
    }

    // A palette that changes while a dialog is open reaches its lettering.
    void followsAPaletteChange() {
        AboutBox box;
        box.show();
        QCOMPARE(box.todayCaption()->palette().color(QPalette::WindowText), QColor(Qt::black));
        QApplication::setPalette(colorScheme(QColor(0x42, 0x42, 0x45), QColor(Qt::white),
                                        QColor(0x22, 0x20, 0x20), QColor(Qt::white)));
        QCoreApplication::processEvents();
        QCOMPARE(box.todayCaption()->palette().color(QPalette::WindowText), QColor(Qt::white));
        QApplication::setPalette(standard_);
        QCoreApplication::processEvents();
        QCOMPARE(box.todayCaption()->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
};

QTEST_MAIN(TestLetteringContrast)
#include "tst_lettering_contrast.moc"
