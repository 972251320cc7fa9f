// The month grid painted at the pixel ratio of its run (QT_SCALE_FACTOR, one ratio a
// run; CMake runs it at several): every device pixel painted, every line between the
// week rows the same whole number of device pixels wide, whatever the grid's size
// leaves over after the resize rule.
#include "platform/host.h"
#include "month/month_grid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QtMath>

using namespace velorin;

namespace {

constexpr QRgb kSentinel = 0xffff00ff; // no colour the grid paints
constexpr QRgb kSilver = 0xffc0c0c0;

struct Run {
    int start;
    int length;
};

QList<Run> runs(const QList<QRgb>& pixels, QRgb colour) {
    QList<Run> runs;
    for (int i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != colour)
            continue;
        if (!runs.isEmpty() && runs.last().start + runs.last().length == i)
            ++runs.last().length;
        else
            runs.append({i, 1});
    }
    return runs;
}

// The grid's today: the 31st, week row 1 blank but for the 1st.
QDate gridToday() {
    return QDate(2015, 8, 31);
}

} // namespace

class TestGridRatio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qInfo("pixel ratio %g", qApp->devicePixelRatio());
    }

    void painted_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed 472 x 274") << QSize(472, 274);
        QTest::newRow("nothing left over") << QSize(4 + 7 * 60 + 6, 4 + 7 * 30 + 6);
        QTest::newRow("six pixels left over") << QSize(4 + 7 * 60 + 12, 4 + 7 * 30 + 12);
        QTest::newRow("odd 333 x 211") << QSize(333, 211);
        QTest::newRow("small 53 x 53") << QSize(53, 53);
    }

    void painted() {
        QFETCH(QSize, size);
        MonthGrid grid(nullptr, gridToday);
        grid.resize(size);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const qreal ratio = grid.devicePixelRatio();
        QImage image(size * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(kSentinel);
        grid.render(&image);

        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == kSentinel)
                    QFAIL(qPrintable(
                        QStringLiteral("device pixel %1, %2 left unpainted").arg(x).arg(y)));

        // Where the main window puts it, one pixel in and 22 down: at a fractional
        // ratio the grid then starts part way into a device pixel. Inside its outer
        // device pixels, which it shares with the window, every one is painted.
        QWidget window;
        auto* placed = new MonthGrid(&window, gridToday);
        placed->setGeometry(QRect(QPoint(1, 22), size));
        window.resize(size + QSize(2, 23));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage inWindow(window.size() * ratio, QImage::Format_ARGB32);
        inWindow.setDevicePixelRatio(ratio);
        inWindow.fill(kSentinel);
        window.render(&inWindow, {}, {}, QWidget::DrawChildren);
        const QRectF area(QPointF(placed->pos()) * ratio, QSizeF(size) * ratio);
        for (int y = qCeil(area.top()) + 1; y < qFloor(area.bottom()) - 1; ++y)
            for (int x = qCeil(area.left()) + 1; x < qFloor(area.right()) - 1; ++x)
                if (inWindow.pixel(x, y) == kSentinel)
                    QFAIL(qPrintable(QStringLiteral("in the window, device pixel %1, %2 left "
                                                    "unpainted")
                                         .arg(x)
                                         .arg(y)));

        // Along the top of week row 1 and down the left of column 0, clear of any
        // label: the lines, each as wide as every other.
        const int lineWidth = std::max(1, int(ratio));
        const QRect cell = grid.cellRect(0, 1);
        if (cell.width() < 2 || cell.height() < 2)
            return;
        const int y = qRound((cell.top() + 1) * ratio);
        QList<QRgb> row;
        for (int x = 0; x < image.width(); ++x)
            row.append(image.pixel(x, y));
        // The lines between cells; the one after the last column or row is there only
        // when the resize rule leaves room for it.
        const QList<Run> columnLines = runs(row, kSilver);
        QVERIFY2(columnLines.size() == 6 || columnLines.size() == 7,
                 qPrintable(QString::number(columnLines.size())));
        for (const Run& line : columnLines.first(6))
            QCOMPARE(line.length, lineWidth);
        const int x = qRound((cell.left() + 1) * ratio);
        QList<QRgb> column;
        for (int yy = 0; yy < image.height(); ++yy)
            column.append(image.pixel(x, yy));
        const QList<Run> rowLines = runs(column, kSilver);
        QVERIFY2(rowLines.size() == 5 || rowLines.size() == 6,
                 qPrintable(QString::number(rowLines.size())));
        for (const Run& line : rowLines.first(5))
            QCOMPARE(line.length, lineWidth);
    }

    // A press anywhere on a day's painted pixels chooses that day, at the ratio of
    // the run, with the grid where the main window places it: the day's cell then
    // shows the highlight (or a focus dot) on the pressed device pixel. Across one
    // week row, each device pixel near a line in turn, as the X server reports the
    // pointer on it.
    void pressChoosesThePaintedDay() {
        QWidget window;
        auto* grid = new MonthGrid(&window, gridToday);
        grid->setGeometry(QRect(QPoint(1, 22), QSize(472, 274)));
        window.resize(474, 297);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const qreal ratio = grid->devicePixelRatio();
        const QRgb highlight = grid->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        // The focus rectangle's dots, along the chosen cell's edges.
        const QRgb focusDot =
            grid->palette().color(QPalette::Active, QPalette::HighlightedText).rgb();
        const auto shown = [&] {
            QImage image(window.size() * ratio, QImage::Format_ARGB32);
            image.setDevicePixelRatio(ratio);
            window.render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        const QRect row = grid->cellRect(0, 3).united(grid->cellRect(6, 3)); // all days
        // Above the labels and below the focus rectangle's top edge.
        const int y = qFloor((22 + row.top() + 4) * ratio);
        const auto press = [&](QEvent::Type type, qreal x) {
            const QPointF at(x / ratio - 1, y / ratio - 22);
            QMouseEvent event(type, at, grid->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(grid, &event);
        };
        // The device pixels beside the lines, where a day's cell begins and ends.
        const QImage before = shown();
        const int first = qCeil((1 + row.left()) * ratio);
        const int last = qFloor((1 + row.right()) * ratio);
        const auto isLine = [&](int x) {
            return before.pixel(x, y) == 0xff000000 || before.pixel(x, y) == kSilver;
        };
        int pressed = 0;
        for (int x = first; x < last; ++x) {
            bool nearLine = false;
            for (int near = std::max(first, x - 3); near <= std::min(last, x + 3); ++near)
                nearLine = nearLine || isLine(near);
            if (isLine(x) || !nearLine) // a line: either day may take it
                continue;
            press(QEvent::MouseButtonPress, x);
            press(QEvent::MouseButtonRelease, x);
            ++pressed;
            const QRgb after = shown().pixel(x, y);
            if (after != highlight && after != focusDot)
                QFAIL(qPrintable(QStringLiteral("a press on device pixel %1 chose day %2")
                                     .arg(x)
                                     .arg(grid->day())));
        }
        QVERIFY(pressed >= 6 * 2 * 3);
    }
};

QTEST_MAIN(TestGridRatio)
#include "tst_grid_ratio.moc"
