// The main window under a dark system palette: the window, the grid's header, the
// highlight, the bevels and the focus rectangle take the palette's colours, while the
// grid's background and font colour stay the ones the settings chose. The palette is
// set as a platform theme would set it, before the window exists or while it is open.
#include "app/main_window.h"
#include "platform/host.h"
#include "month/month_grid.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QTest>

#include <memory>

using namespace velorin;

namespace {

// Colours no style would pick on its own, so that each one found names its role.
const QColor kWindow(40, 44, 52);
const QColor kButton(60, 63, 65);
const QColor kLight(90, 94, 98);
const QColor kDark(20, 22, 24);
const QColor kHighlight(200, 80, 20);
const QColor kHighlightedText(250, 240, 10);

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, kButton);
    palette.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    palette.setColor(QPalette::Light, kLight);
    palette.setColor(QPalette::Midlight, QColor(75, 78, 82));
    palette.setColor(QPalette::Dark, kDark);
    palette.setColor(QPalette::Mid, QColor(35, 37, 40));
    palette.setColor(QPalette::Shadow, QColor(5, 5, 5));
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::HighlightedText, kHighlightedText);
    return palette;
}

// The colour that fills most of a rectangle of the image.
QColor fill(const QImage& image, const QRect& box) {
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(best, most) = std::pair{it.key(), it.value()};
    return QColor(best);
}

int count(const QImage& image, const QRect& box, const QColor& colour) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += QColor(image.pixel(x, y)) == colour;
    return count;
}

int darkest(const QImage& image, const QRect& box) {
    int darkest = 255 * 3;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            darkest = std::min(darkest, qRed(pixel) + qGreen(pixel) + qBlue(pixel));
        }
    return darkest;
}

} // namespace

class TestDarkPalette : public QObject {
    Q_OBJECT

    QPalette light_;

    std::unique_ptr<MainWindow> Open() {
        // The 31st: column 1, week row 6.
        auto window = std::make_unique<MainWindow>(nullptr, [] { return QDate(2015, 8, 31); });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    // The grid as painted, and its checks against the palette in force.
    static void CheckGrid(MonthGrid& grid, const QColor& background, bool focused) {
        const QImage image = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect header = grid.cellRect(3, 0);
        QCOMPARE(fill(image, header.adjusted(2, 2, -2, -2)), kButton);
        // The raised bevel: light top-left, dark bottom-right.
        QCOMPARE(QColor(image.pixel(header.left() + 3, header.top())), kLight);
        QCOMPARE(QColor(image.pixel(header.left() + 3, header.bottom())), kDark);
        const QRect today = grid.cellRect(1, 6);
        QCOMPARE(fill(image, today), kHighlight);
        QVERIFY(count(image, today.adjusted(2, 2, -2, -2), kHighlightedText) > 0); // "31"
        // The focus rectangle just inside the highlighted cell, in its text colour.
        const int dots =
            count(image, QRect(today.left(), today.top(), today.width(), 1), kHighlightedText);
        if (focused)
            QVERIFY2(dots >= today.width() / 3, qPrintable(QString::number(dots)));
        else
            QCOMPARE(dots, 0);
        // The settings' colours stay: the week rows' background and the day numbers'
        // ink (black, where the palette's text is light).
        for (const auto& [column, row] : {std::pair{0, 1}, std::pair{3, 3}, std::pair{6, 6}})
            QCOMPARE(fill(image, grid.cellRect(column, row)), background);
        QCOMPARE(darkest(image, grid.cellRect(3, 3)), 0); // "19"
    }

private slots:
    void initTestCase() {
        QApplication::setApplicationName(QStringLiteral("Velorin"));
        light_ = QApplication::palette();
    }
    void cleanup() {
        QApplication::setPalette(light_);
    }

    void startsDark() {
        QApplication::setPalette(darkPalette());
        auto window = Open();
        QVERIFY(window);
        MonthGrid& grid = *window->grid();
        CheckGrid(grid, QColor(252, 252, 252), false);
        // The window itself: the empty panel above the grid.
        const QImage whole = window->grab().toImage();
        const QPoint panel =
            window->topPanel()->mapTo(window.get(), window->topPanel()->rect().center());
        QCOMPARE(QColor(whole.pixel(panel)), kWindow);

        // The grid's focus rectangle, in the palette's highlighted-text colour.
        window->activateWindow();
        grid.setFocus();
        QVERIFY(QTest::qWaitFor([&] { return grid.hasFocus(); }));
        CheckGrid(grid, QColor(252, 252, 252), true);
    }

    // A colour chosen while dark stays; the header and the highlight keep the palette's.
    void chosenColourStays() {
        QApplication::setPalette(darkPalette());
        auto window = Open();
        QVERIFY(window);
        window->grid()->setColor(0x00C0FFFF); // RGB 255, 255, 192
        CheckGrid(*window->grid(), QColor(255, 255, 192), false);
    }

    // A palette that changes while the window is open reaches the grid at its next paint.
    void followsAChangeWhileOpen() {
        auto window = Open();
        QVERIFY(window);
        const QImage before = window->grid()->grab().toImage();
        QVERIFY(fill(before, window->grid()->cellRect(1, 6)) != kHighlight);
        QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents(); // the change reaches the widgets as a posted event
        CheckGrid(*window->grid(), QColor(252, 252, 252), false);
    }
};

QTEST_MAIN(TestDarkPalette)
#include "tst_dark_palette.moc"
