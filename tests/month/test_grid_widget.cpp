// The grid widget driven through real events offscreen: clicks, drags, the step
// timer, keys, focus, the resize rule and what it paints.
#include "platform/host.h"
#include "grid_test_support.h"
#include "month/installed_face.h"
#include "month/month_grid.h"
#include "month/month_grid_model.h"
#include "tests/support/grid_ink.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace velorin;

namespace {

// The grids' today: six leading blanks.
QDate gridToday() {
    return QDate(2015, 8, 10);
}

DateValue dateOf(int year, int month, int day) {
    return encodeDate(year, month, day);
}

// A window holding an edit box, the grid (472 x 274: client 468 x 270) and a
// button, in that tab order, active and with the focus in the grid.
struct Window {
    QWidget top;
    QLineEdit* before = new QLineEdit(&top);
    MonthGrid* grid = new MonthGrid(&top, gridToday);
    QPushButton* after = new QPushButton(QStringLiteral("After"), &top);

    explicit Window(QSize gridSize = {472, 274}) {
        grid->setObjectName(QStringLiteral("Calendario"));
        QFont font = grid->font();
        font.setPixelSize(21);
        grid->setFont(font);
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->setFixedSize(gridSize);
        top.show();
        top.activateWindow();
        if (!QTest::qWaitForWindowActive(&top))
            qWarning("the test window did not become active");
        grid->setFocus();
    }
};

QPoint centre(const MonthGrid& grid, GridCell cell) {
    return grid.cellRect(cell.column, cell.row).center();
}

GridCell cellOf(const MonthGrid& grid, int day) {
    return grid.model().cellForDay(day);
}

// A mouse event with a timestamp of our own, for double clicks.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               quint64 time) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(widget, &event);
}

// Colours compared as plain RGB values, whatever colour model they were made in.
QColor pixel(const QImage& image, QPoint point) {
    return QColor::fromRgb(image.pixel(point));
}
QColor rgb(const QColor& color) {
    return QColor::fromRgb(color.rgb());
}

} // namespace

class TestGridWidget : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void changeSignal();
    void resizeRule_data();
    void resizeRule();
    void labels();
    void fontName();
    void installedFace_data();
    void installedFace();
    void missingFaceDrawsInItsStandIn();
    void faceChangedAfterFirstPaint();
    void click_data();
    void click();
    void pressMovesHighlightOnly();
    void rightButtonSelectsNothing();
    void drag();
    void stepTimer_data();
    void stepTimer();
    void heldPressOutsideWeekRows_data();
    void heldPressOutsideWeekRows();
    void dragFromHeaderSteps();
    void focusLostMidDrag();
    void doubleClick();
    void keys_data();
    void keys();
    void tabLeaves();
    void enterAndEscReachTheDialog();
    void paintCurrentCell();
    void paintLines();
    void paintFillsAndLeftover();
    void paintClipsText();
    void paintDecorations_data();
    void paintDecorations();
    void paintFallbackOnBaseline();
    void systemColours_data();
    void systemColours();
};

void TestGridWidget::defaults() {
    MonthGrid grid(nullptr, gridToday);
    QCOMPARE(grid.selectedDate(), dateOf(2015, 8, 10));
    QVERIFY(grid.useCurrentDate());
    QCOMPARE(grid.startOfWeek(), 0);
    QCOMPARE(grid.color(), StoredColor(16579836));
    QCOMPARE(grid.fontColor(), StoredColor(0));
    QCOMPARE(grid.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(grid.model().currentCell(), (GridCell{1, 3}));
    grid.setStartOfWeek(7); // no weekday: ignored
    grid.setStartOfWeek(-1);
    QCOMPARE(grid.startOfWeek(), 0);
}

void TestGridWidget::changeSignal() {
    MonthGrid grid(nullptr, gridToday);
    QSignalSpy spy(&grid, &MonthGrid::changed);
    grid.setYear(2000);
    grid.setMonth(2);
    grid.setDay(29);
    QCOMPARE(spy.count(), 3);
    grid.yearForward(); // 28 February first, then the year
    QCOMPARE(spy.count(), 5);
    QCOMPARE(grid.selectedDate(), dateOf(2001, 2, 28));
    grid.setStartOfWeek(3);
    grid.setColor(255);
    grid.setFontColor(255);
    grid.setUseCurrentDate(true);
    QCOMPARE(spy.count(), 5);
    QCOMPARE(grid.selectedDate(), dateOf(2015, 8, 10));
    grid.setYear(9999);
    grid.setMonth(12);
    spy.clear();
    QVERIFY_THROWS_EXCEPTION(ConvertError, grid.monthForward());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(grid.selectedDate(), dateOf(9999, 12, 10));
}

void TestGridWidget::resizeRule_data() {
    QTest::addColumn<QSize>("gridSize");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("rowHeight");
    QTest::newRow("client 468 x 270") << QSize(472, 274) << 66 << 37;
    QTest::newRow("main window 474 x 346") << QSize(472, 322) << 66 << 44;
    QTest::newRow("leftover strips") << QSize(482, 285) << 67 << 39;
    QTest::newRow("truncates") << QSize(100, 50) << 12 << 5;
    QTest::newRow("too small") << QSize(8, 8) << 0 << 0;
}

void TestGridWidget::resizeRule() {
    QFETCH(QSize, gridSize);
    QFETCH(int, columnWidth);
    QFETCH(int, rowHeight);
    Window window({300, 300});
    window.grid->setFixedSize(gridSize);
    QCOMPARE(window.grid->columnWidth(), columnWidth);
    QCOMPARE(window.grid->rowHeight(), rowHeight);
    QCOMPARE(window.grid->cellRect(6, 6),
             QRect(2 + 6 * (columnWidth + 1), 2 + 6 * (rowHeight + 1), columnWidth, rowHeight));
    // A font change keeps the cell sizes.
    QFont big = window.grid->font();
    big.setPixelSize(60);
    window.grid->setFont(big);
    QCOMPARE(window.grid->columnWidth(), columnWidth);
    QCOMPARE(window.grid->rowHeight(), rowHeight);
}

void TestGridWidget::labels() {
    MonthGrid grid(nullptr, gridToday);
    const QStringList names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int column = 0; column < 7; ++column)
        QCOMPARE(grid.cellText(column, 0), names[column]);
    QCOMPARE(grid.cellText(6, 1), QStringLiteral("1"));
    QCOMPARE(grid.cellText(5, 1), QString());
    QCOMPARE(grid.cellText(1, 6), QStringLiteral("31"));
    grid.setStartOfWeek(1);
    for (int column = 0; column < 7; ++column)
        QCOMPARE(grid.cellText(column, 0), names[(column + 1) % 7]);
    QCOMPARE(grid.cellText(5, 1), QStringLiteral("1"));
    QCOMPARE(grid.cellText(6, 2), QStringLiteral("9")); // a Sunday, in the last column
}

void TestGridWidget::fontName() {
    MonthGrid grid(nullptr, gridToday);
    QFont font(QStringLiteral("Stylus"));
    font.setPixelSize(21);
    font.setBold(true);
    font.setItalic(true);
    grid.setFont(font);
    grid.setFontName(QString());
    QCOMPARE(grid.font().family(), QStringLiteral("Stylus"));
    const QString longName(40, QLatin1Char('x'));
    grid.setFontName(longName);
    QCOMPARE(grid.font().family(), longName.left(31));
    QCOMPARE(grid.font().pixelSize(), 21);
    QVERIFY(grid.font().bold());
    QVERIFY(grid.font().italic());
}

// Clicks in August 2015 on the 10th (cell (1, 3)).
// An installed face, as a face name: the database lists a face that several
// foundries make as "Family [foundry]".
QString someInstalledFace() {
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        return {};
    const QString& entry = families.constFirst();
    return entry.left(entry.indexOf(QLatin1String(" [")));
}

void TestGridWidget::installedFace_data() {
    const QString installed = someInstalledFace();
    const QString desktop = QApplication::font().family();
    QFont::insertSubstitution(QStringLiteral("Velorin Test Stand-in"), installed);
    QFont::insertSubstitutions(QStringLiteral("Velorin Test Unfound"),
                               {QStringLiteral("Velorin Test Nowhere"), installed});
    QFont::insertSubstitution(QStringLiteral("Velorin Test Desktop"), desktop);
    QFont::insertSubstitution(QStringLiteral("Velorin Test Lost"),
                              QStringLiteral("Velorin Test Nowhere"));

    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("expected");
    QTest::newRow("installed") << installed << installed;
    QTest::newRow("installed, other case") << installed.toUpper() << installed.toUpper();
    QTest::newRow("missing, installed stand-in")
        << QStringLiteral("Velorin Test Stand-in") << installed.toLower();
    QTest::newRow("missing, first stand-in missing too")
        << QStringLiteral("Velorin Test Unfound") << installed.toLower();
    // Qt keeps substitutes in lower case; the desktop's face comes back as the
    // desktop spells it, the name under which Qt has matched it already.
    QTest::newRow("missing, the desktop's face stands in")
        << QStringLiteral("Velorin Test Desktop") << desktop;
    QTest::newRow("missing, stand-in missing")
        << QStringLiteral("Velorin Test Lost") << QStringLiteral("Velorin Test Lost");
    QTest::newRow("missing, no stand-in")
        << QStringLiteral("Velorin Test None") << QStringLiteral("Velorin Test None");
}

void TestGridWidget::installedFace() {
    QFETCH(QString, face);
    QFETCH(QString, expected);
    if (someInstalledFace().isEmpty())
        QSKIP("no font is installed");
    QCOMPARE(velorin::installedFace(face), expected);
}

// A face installed nowhere is drawn in its stand-in, looked up again after each
// change of face; the grid keeps the name it was given, which the settings store.
void TestGridWidget::missingFaceDrawsInItsStandIn() {
    const QString installed = someInstalledFace();
    const QString other = QFontDatabase::families().constLast();
    if (installed.isEmpty())
        QSKIP("no font is installed");
    QFont::insertSubstitution(QStringLiteral("Velorin Test Drawn"), installed);
    Window window;
    MonthGrid& grid = *window.grid;
    grid.setFontName(installed);
    const QImage standIn = grid.grab().toImage();
    const auto digits = [](const QString& face) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QFont(face, 20));
        painter.drawText(image.rect(), QStringLiteral("1234567890"));
        return image;
    };
    if (digits(installed) == digits(other))
        QSKIP("the installed faces draw alike");
    grid.setFontName(QStringLiteral("Velorin Test Drawn"));
    QCOMPARE(grid.font().family(), QStringLiteral("Velorin Test Drawn"));
    QCOMPARE(grid.grab().toImage(), standIn);
    grid.setFontName(other);
    QVERIFY(grid.grab().toImage() != standIn);
}

// A face set before the first paint, then another: the grid draws the second as a
// grid given only the second does; the face the labels were laid out in goes with
// the first.
void TestGridWidget::faceChangedAfterFirstPaint() {
    const auto drawn = [](const QStringList& faces) {
        Window window;
        QImage image;
        for (const QString& face : faces) {
            window.grid->setFontName(face);
            image = window.grid->grab().toImage();
        }
        return image;
    };
    const QString serif = QStringLiteral("DejaVu Serif"), sans = QStringLiteral("DejaVu Sans");
    const QImage serifOnly = drawn({serif});
    const QImage sansOnly = drawn({sans});
    QVERIFY2(serifOnly != sansOnly, "the two faces draw alike");
    QCOMPARE(drawn({serif, sans}), sansOnly);
    QCOMPARE(drawn({sans, serif}), serifOnly);
}

void TestGridWidget::click_data() {
    QTest::addColumn<GridCell>("cell");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("changes");
    QTest::newRow("another day") << GridCell{2, 3} << 11 << 1;
    QTest::newRow("day 1") << GridCell{6, 1} << 1 << 1;
    QTest::newRow("blank before day 1") << GridCell{0, 1} << 10 << 0;
    QTest::newRow("blank after day 31") << GridCell{5, 6} << 10 << 0;
    QTest::newRow("header") << GridCell{2, 0} << 10 << 0;
    QTest::newRow("selected day") << GridCell{1, 3} << 10 << 0;
}

void TestGridWidget::click() {
    QFETCH(GridCell, cell);
    QFETCH(int, day);
    QFETCH(int, changes);
    Window window;
    window.before->setFocus(); // the click itself brings the focus
    QSignalSpy spy(window.grid, &MonthGrid::changed);
    QTest::mouseClick(window.grid, Qt::LeftButton, Qt::NoModifier, centre(*window.grid, cell));
    QCOMPARE(window.grid->day(), day);
    QCOMPARE(spy.count(), changes);
    QCOMPARE(window.grid->model().currentCell(), cellOf(*window.grid, day));
    QVERIFY(window.grid->hasFocus());
}

// The highlight follows the press; Day and changed() wait for the release.
void TestGridWidget::pressMovesHighlightOnly() {
    Window window;
    QSignalSpy spy(window.grid, &MonthGrid::changed);
    QTest::mousePress(window.grid, Qt::LeftButton, Qt::NoModifier,
                      centre(*window.grid, cellOf(*window.grid, 20)));
    QCOMPARE(window.grid->model().currentCell(), cellOf(*window.grid, 20));
    QCOMPARE(window.grid->day(), 10);
    QCOMPARE(spy.count(), 0);
    QTest::mouseRelease(window.grid, Qt::LeftButton, Qt::NoModifier,
                        centre(*window.grid, cellOf(*window.grid, 20)));
    QCOMPARE(window.grid->day(), 20);
    QCOMPARE(spy.count(), 1);
}

void TestGridWidget::rightButtonSelectsNothing() {
    Window window;
    window.before->setFocus();
    QSignalSpy spy(window.grid, &MonthGrid::changed);
    QTest::mouseClick(window.grid, Qt::RightButton, Qt::NoModifier,
                      centre(*window.grid, cellOf(*window.grid, 20)));
    QVERIFY(window.grid->hasFocus());
    QCOMPARE(window.grid->model().currentCell(), cellOf(*window.grid, 10));
    QCOMPARE(spy.count(), 0);
}

void TestGridWidget::drag() {
    Window window;
    MonthGrid& grid = *window.grid;
    QSignalSpy spy(&grid, &MonthGrid::changed);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, centre(grid, cellOf(grid, 11)));
    QTest::mouseMove(&grid, centre(grid, cellOf(grid, 19)));
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 19));
    QTest::mouseMove(&grid, centre(grid, {0, 1})); // a blank refuses
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 19));
    QTest::mouseMove(&grid, centre(grid, cellOf(grid, 27)));
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 27));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(grid.day(), 10);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, centre(grid, cellOf(grid, 26)));
    QCOMPARE(grid.day(), 26);
    QCOMPARE(spy.count(), 1);
    // After the release, moving changes nothing.
    QTest::mouseMove(&grid, centre(grid, cellOf(grid, 5)));
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 26));
}

// Press on the 25th (2, 5) of August 2015, hold the pointer outside the week rows.
void TestGridWidget::stepTimer_data() {
    QTest::addColumn<QPoint>("offset"); // from the grid's centre, in grid sizes
    QTest::addColumn<int>("day");
    QTest::newRow("above the grid: up to a blank") << QPoint(0, -1) << 4; // 18, 11, 4, then blank
    QTest::newRow("below the grid: down to the edge")
        << QPoint(0, 1) << 25; // row 6 of column 2 is blank
    QTest::newRow("left: to column 0") << QPoint(-1, 0) << 23;
    QTest::newRow("right: to column 6") << QPoint(1, 0) << 29;
    QTest::newRow("down-left: diagonal then along the edge") << QPoint(-1, 1) << 30; // 31, then 30
    QTest::newRow("up-right: diagonal to the edge") << QPoint(1, -1) << 1;           // 19, 13, 7, 1
}

void TestGridWidget::stepTimer() {
    QFETCH(QPoint, offset);
    QFETCH(int, day);
    Window window;
    MonthGrid& grid = *window.grid;
    QSignalSpy spy(&grid, &MonthGrid::changed);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, centre(grid, cellOf(grid, 25)));
    const QPoint outside(grid.width() / 2 + offset.x() * (grid.width() / 2 + 10),
                         grid.height() / 2 + offset.y() * (grid.height() / 2 + 10));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseMove(&grid, outside);
    QTRY_COMPARE_WITH_TIMEOUT(grid.model().currentCell(), cellOf(grid, day), 2000);
    const int steps =
        std::max(std::abs(cellOf(grid, day).column - 2), std::abs(cellOf(grid, day).row - 5));
    QVERIFY2(clock.elapsed() >= steps * 50, "one cell per 60 ms tick, not faster");
    QTest::qWait(200); // it stays there
    QCOMPARE(grid.model().currentCell(), cellOf(grid, day));
    QCOMPARE(spy.count(), 0);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(grid.day(), day);
    QCOMPARE(spy.count(), 1); // from the 10th
    const GridCell after = grid.model().currentCell();
    QTest::qWait(150); // the timer stopped with the release
    QCOMPARE(grid.model().currentCell(), after);
}

// A press on the header or the margins, held well past the step timer's tick and
// released where it was, is a click there: nothing changes.
void TestGridWidget::heldPressOutsideWeekRows_data() {
    QTest::addColumn<QPoint>("at"); // in the grid: -1 is its far edge
    QTest::newRow("header cell") << QPoint(2, 0);
    QTest::newRow("left margin") << QPoint(0, 3);
    QTest::newRow("bottom margin") << QPoint(3, -1);
}

void TestGridWidget::heldPressOutsideWeekRows() {
    QFETCH(QPoint, at);
    Window window;
    MonthGrid& grid = *window.grid;
    QPoint pos = centre(grid, {at.x(), at.y() < 0 ? 6 : at.y()});
    if (at.x() == 0)
        pos.setX(0);
    if (at.y() < 0)
        pos.setY(grid.height() - 1);
    QSignalSpy spy(&grid, &MonthGrid::changed);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::qWait(250);
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 10));
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(grid.day(), 10);
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 10));
    QCOMPARE(spy.count(), 0);
}

// A drag that starts on the header and passes through the week rows steps on
// beyond their edge like any other.
void TestGridWidget::dragFromHeaderSteps() {
    Window window;
    MonthGrid& grid = *window.grid;
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, centre(grid, {2, 0}));
    QTest::mouseMove(&grid, centre(grid, cellOf(grid, 25)));
    QTest::mouseMove(&grid, QPoint(centre(grid, cellOf(grid, 25)).x(), -10));
    QTRY_COMPARE_WITH_TIMEOUT(grid.model().currentCell(), cellOf(grid, 4), 2000);
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier,
                        QPoint(centre(grid, cellOf(grid, 25)).x(), -10));
    QCOMPARE(grid.day(), 4);
}

// The focus taken away before the release: the highlight goes back to the day
// the grid holds, and the release chooses nothing.
void TestGridWidget::focusLostMidDrag() {
    Window window;
    MonthGrid& grid = *window.grid;
    QSignalSpy spy(&grid, &MonthGrid::changed);
    const QPoint on20 = centre(grid, cellOf(grid, 20));
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, on20);
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 20));
    window.before->setFocus();
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 10));
    QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, on20);
    QCOMPARE(grid.day(), 10);
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 10));
    QCOMPARE(spy.count(), 0);
}

// A double click as X input brings it: press, release, double click (in place of
// the second press), release. Only the first click selects; a drag from the double
// click selects nothing; the next press is a press again, however soon.
void TestGridWidget::doubleClick() {
    Window window;
    MonthGrid& grid = *window.grid;
    QSignalSpy spy(&grid, &MonthGrid::changed);
    const QPoint on11 = centre(grid, cellOf(grid, 11));
    sendMouse(&grid, QEvent::MouseButtonPress, on11, Qt::LeftButton, 100000);
    sendMouse(&grid, QEvent::MouseButtonRelease, on11, Qt::NoButton, 100050);
    QCOMPARE(grid.day(), 11);
    sendMouse(&grid, QEvent::MouseButtonDblClick, on11, Qt::LeftButton, 100100);
    sendMouse(&grid, QEvent::MouseMove, centre(grid, cellOf(grid, 20)), Qt::LeftButton, 100150);
    QCOMPARE(grid.model().currentCell(), cellOf(grid, 11));
    sendMouse(&grid, QEvent::MouseButtonRelease, centre(grid, cellOf(grid, 20)), Qt::NoButton,
              100200);
    QCOMPARE(grid.day(), 11);
    QCOMPARE(spy.count(), 1);
    // A third press within the double-click time, where the first one was, starts a drag.
    sendMouse(&grid, QEvent::MouseButtonPress, on11, Qt::LeftButton, 100250);
    sendMouse(&grid, QEvent::MouseMove, centre(grid, cellOf(grid, 20)), Qt::LeftButton, 100300);
    sendMouse(&grid, QEvent::MouseButtonRelease, centre(grid, cellOf(grid, 20)), Qt::NoButton,
              100350);
    QCOMPARE(grid.day(), 20);
    QCOMPARE(spy.count(), 2);
}

// Keys from the 10th of August 2015, cell (1, 3).
void TestGridWidget::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("changes");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 9 << 1;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << 11 << 1;
    QTest::newRow("Shift+Right as Right")
        << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 11 << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 3 << 1;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 17 << 1;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 9 << 1;
    QTest::newRow("End") << int(Qt::Key_End) << none << 15 << 1;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 9 << 1;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 15 << 1;
    QTest::newRow("PgUp onto a blank") << int(Qt::Key_PageUp) << none << 10 << 0;
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << none << 31 << 1;
    QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << ctrl << 31 << 1;
    QTest::newRow("Ctrl+Home onto a blank") << int(Qt::Key_Home) << ctrl << 10 << 0;
    QTest::newRow("Ctrl+End onto a blank") << int(Qt::Key_End) << ctrl << 10 << 0;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << 10 << 0;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << 10 << 0;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << 10 << 0;
    QTest::newRow("Ctrl+Alt+Right")
        << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::AltModifier) << 10 << 0;
    QTest::newRow("Meta+Down") << int(Qt::Key_Down) << int(Qt::MetaModifier) << 10 << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << 10 << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 10 << 0;
    QTest::newRow("a digit") << int(Qt::Key_5) << none << 10 << 0;
}

void TestGridWidget::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, day);
    QFETCH(int, changes);
    Window window;
    QSignalSpy spy(window.grid, &MonthGrid::changed);
    QTest::keyClick(window.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.grid->day(), day);
    QCOMPARE(spy.count(), changes);
    QCOMPARE(window.grid->model().currentCell(), cellOf(*window.grid, day));
    QVERIFY(window.grid->hasFocus());
}

void TestGridWidget::tabLeaves() {
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.top));
    window.grid->setFocus();
    QVERIFY(window.grid->hasFocus());
    QTest::keyClick(window.grid, Qt::Key_Tab);
    QVERIFY(window.after->hasFocus());
    window.grid->setFocus();
    QTest::keyClick(window.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(window.before->hasFocus());
    QCOMPARE(window.grid->day(), 10);
}

// A dialog's default button and Esc still work while the grid has the focus.
void TestGridWidget::enterAndEscReachTheDialog() {
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, int(QDialog::Accepted)},
                                        std::pair{Qt::Key_Escape, int(QDialog::Rejected)}}) {
        QDialog dialog;
        auto* grid = new MonthGrid(&dialog, gridToday);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(grid);
        layout->addWidget(ok);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        grid->setFocus();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(grid, key);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), expected);
        QCOMPARE(grid->day(), 10);
    }
}

// The current cell is painted in the highlight colours with or without the
// focus; the dotted rectangle comes and goes with the focus.
void TestGridWidget::paintCurrentCell() {
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.top));
    MonthGrid& grid = *window.grid;
    const QPalette& pal = grid.palette();
    const QColor highlight = rgb(pal.color(QPalette::Active, QPalette::Highlight));
    const QColor highlightText = rgb(pal.color(QPalette::Active, QPalette::HighlightedText));
    const QRect current = grid.cellRect(1, 3);
    const auto ringHasText = [&](const QImage& image) {
        for (int x = current.left(); x <= current.right(); ++x)
            if (pixel(image, {x, current.top()}) == highlightText)
                return true;
        return false;
    };

    grid.setFocus();
    QImage image = grid.grab().toImage();
    QCOMPARE(pixel(image, current.topLeft() + QPoint(3, 3)), highlight);
    QVERIFY(ringHasText(image));

    window.after->setFocus();
    QVERIFY(!grid.hasFocus());
    image = grid.grab().toImage();
    QCOMPARE(pixel(image, current.topLeft() + QPoint(3, 3)), highlight);
    QVERIFY(!ringHasText(image));
    QCOMPARE(pixel(image, current.topLeft()), highlight);
    // Another day cell is in the grid's colour.
    QCOMPARE(pixel(image, grid.cellRect(2, 3).topLeft() + QPoint(3, 3)),
             rgb(toQColor(grid.color())));
    // Selecting by key moves the highlight.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Right);
    image = grid.grab().toImage();
    QCOMPARE(pixel(image, grid.cellRect(2, 3).topLeft() + QPoint(3, 3)), highlight);
    QCOMPARE(pixel(image, current.topLeft() + QPoint(3, 3)), rgb(toQColor(grid.color())));
}

void TestGridWidget::paintLines() {
    Window window;
    MonthGrid& grid = *window.grid;
    const QRect week = grid.cellRect(3, 4);
    const QRect header = grid.cellRect(3, 0);
    const QPoint afterWeekColumn(week.right() + 1, week.center().y());
    const QPoint belowWeekRow(week.center().x(), week.bottom() + 1);
    const QPoint afterHeaderColumn(header.right() + 1, header.center().y());
    const QPoint belowHeader(header.center().x(), header.bottom() + 1);

    QImage image = grid.grab().toImage();
    QCOMPARE(pixel(image, afterWeekColumn), QColor(192, 192, 192));
    QCOMPARE(pixel(image, belowWeekRow), QColor(192, 192, 192));
    QCOMPARE(pixel(image, afterHeaderColumn), QColor(Qt::black));
    QCOMPARE(pixel(image, belowHeader), QColor(Qt::black));

    grid.setColor(0xC0C0C0); // silver: the week lines turn grey
    image = grid.grab().toImage();
    QCOMPARE(pixel(image, afterWeekColumn), QColor(128, 128, 128));
    QCOMPARE(pixel(image, belowWeekRow), QColor(128, 128, 128));
    QCOMPARE(pixel(image, belowHeader), QColor(Qt::black));
    grid.setColor(0xC0C0C1); // not exactly silver
    image = grid.grab().toImage();
    QCOMPARE(pixel(image, afterWeekColumn), QColor(192, 192, 192));
}

void TestGridWidget::paintFillsAndLeftover() {
    Window window({482, 285}); // leaves a 2-pixel strip at the right, 1 at the bottom
    MonthGrid& grid = *window.grid;
    grid.setColor(0xFF8000); // 0x00BBGGRR: blue 255, green 128, red 0
    const QColor fill(0, 128, 255);
    const QImage image = grid.grab().toImage();
    QCOMPARE(pixel(image, grid.cellRect(4, 5).topLeft() + QPoint(2, 2)), fill);
    const QPalette& pal = grid.palette();
    const QRect header = grid.cellRect(4, 0);
    QCOMPARE(pixel(image, header.topLeft() + QPoint(2, 2)),
             rgb(pal.color(QPalette::Active, QPalette::Button)));
    QCOMPARE(pixel(image, header.topLeft()), rgb(pal.color(QPalette::Active, QPalette::Light)));
    QCOMPARE(pixel(image, header.bottomRight()), rgb(pal.color(QPalette::Active, QPalette::Dark)));
    // The strips left over by the resize rule: x 478..479 and y 282, inside the 2-pixel edge.
    QCOMPARE(grid.cellRect(6, 6).right() + 1, 477); // the last column's line
    QCOMPARE(pixel(image, {478, 100}), fill);
    QCOMPARE(pixel(image, {479, 3}), fill);
    QCOMPARE(pixel(image, {200, 282}), fill);
    QCOMPARE(pixel(image, {477, 100}), QColor(192, 192, 192));
}

// A label wider than its cell is cut at the cell's edges: the lines stay whole.
void TestGridWidget::paintClipsText() {
    Window window;
    MonthGrid& grid = *window.grid;
    QFont huge = grid.font();
    huge.setPixelSize(120);
    grid.setFont(huge);
    grid.setFontColor(0x0000FF); // red
    const QImage image = grid.grab().toImage();
    int red = 0;
    const QRect cell = grid.cellRect(3, 3); // day 12
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        QCOMPARE(pixel(image, {cell.left() - 1, y}), QColor(192, 192, 192));
        QCOMPARE(pixel(image, {cell.right() + 1, y}), QColor(192, 192, 192));
        for (int x = cell.left(); x <= cell.right(); ++x)
            red += pixel(image, {x, y}) == QColor(255, 0, 0);
    }
    QVERIFY(red > 0);
}

// Underline and strike-out chosen for the grid show on every label: each adds
// ink in the cell of day 12 that the plain font does not.
void TestGridWidget::paintDecorations_data() {
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::newRow("underline") << true << false;
    QTest::newRow("strike-out") << false << true;
}

void TestGridWidget::paintDecorations() {
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    Window window;
    MonthGrid& grid = *window.grid;
    // Day 12, not the current cell.
    const auto widestInk = [&window, &grid] {
        return testing::widestInkInCell(window.top, grid, 3, 3);
    };
    const int plain = widestInk();
    QFont decorated = grid.font();
    decorated.setUnderline(underline);
    decorated.setStrikeOut(strikeOut);
    grid.setFont(decorated);
    const int lined = widestInk();
    // The line runs under or through both digits of "12", gap included.
    QVERIFY2(lined > plain + 4, qPrintable(QStringLiteral("%1 pixels against %2").arg(lined).arg(plain)));
}

// A label drawn in a fallback face, for glyphs the font lacks, sits where the
// font's own metrics put it: the fallback's taller line once pushed it down. The
// Sunday label under an Armenian locale (see CMakeLists.txt) comes from a fallback
// face here; QPainter::drawText, which lays the baseline where it is told, shows
// where the label's ink belongs.
void TestGridWidget::paintFallbackOnBaseline() {
    Window window;
    MonthGrid& grid = *window.grid;
    QFont font(QStringLiteral("DejaVu Math TeX Gyre"));
    font.setPixelSize(21);
    grid.setFont(font);
    const QString label = host::shortDayNames().at(0);
    QTextLayout layout(label, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics metrics(font);
    if (!QFontInfo(font).family().startsWith(font.family()) || line.ascent() < metrics.ascent() + 1)
        QSKIP("needs a label that a taller fallback face draws: run under LC_ALL=hy_AM.UTF-8");

    // Inside the header cell's bevel.
    const QRect cell = grid.cellRect(0, 0).adjusted(1, 1, -1, -1);
    const auto inkRows = [](const QImage& image, const QRect& area) {
        int first = -1;
        int last = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (QColor(image.pixel(x, y)).lightness() < 128) {
                    first = first < 0 ? y - area.top() : first;
                    last = y - area.top();
                    break;
                }
            }
        }
        return std::pair(first, last);
    };
    const QImage shown = window.top.grab().toImage();
    const auto drawn = inkRows(shown, cell.translated(grid.mapTo(&window.top, QPoint(0, 0))));

    const QRect whole = grid.cellRect(0, 0);
    QImage expected(whole.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, (whole.height() - metrics.height()) / 2 + metrics.ascent()),
                         label);
    }
    QVERIFY(drawn.first >= 0);
    QCOMPARE(drawn, inkRows(expected, expected.rect().adjusted(1, 1, -1, -1)));
}

void TestGridWidget::systemColours_data() {
    QTest::addColumn<StoredColor>("color");
    QTest::addColumn<int>("role");
    QTest::newRow("clWindow") << StoredColor(0xFF000005) << int(QPalette::Base);
    QTest::newRow("clWindowText") << StoredColor(0xFF000008) << int(QPalette::Text);
    QTest::newRow("clBtnFace") << StoredColor(0xFF00000F) << int(QPalette::Button);
    QTest::newRow("clHighlight") << StoredColor(0xFF00000D) << int(QPalette::Highlight);
    QTest::newRow("clHighlightText") << StoredColor(0xFF00000E) << int(QPalette::HighlightedText);
    QTest::newRow("clBtnText") << StoredColor(0xFF000012) << int(QPalette::ButtonText);
    QTest::newRow("clMenu") << StoredColor(0xFF000004) << int(QPalette::Window);
    QTest::newRow("clMenuText") << StoredColor(0xFF000007) << int(QPalette::WindowText);
    QTest::newRow("clBtnShadow") << StoredColor(0xFF000010) << int(QPalette::Dark);
    QTest::newRow("clBtnHighlight") << StoredColor(0xFF000014) << int(QPalette::Light);
    QTest::newRow("clInfoBk") << StoredColor(0xFF000018) << int(QPalette::ToolTipBase);
    QTest::newRow("clInfoText") << StoredColor(0xFF000017) << int(QPalette::ToolTipText);
    QTest::newRow("clScrollBar, unmapped") << StoredColor(0xFF000000) << int(QPalette::Window);
}

void TestGridWidget::systemColours() {
    QFETCH(StoredColor, color);
    QFETCH(int, role);
    QCOMPARE(toQColor(color),
             QGuiApplication::palette().color(QPalette::Active, QPalette::ColorRole(role)));
    // RGB values: red in the low byte, both ways.
    QCOMPARE(toQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    QCOMPARE(fromQColor(QColor(0x11, 0x22, 0x33)), StoredColor(0x00332211));
    QCOMPARE(toQColor(16579836), QColor(252, 252, 252));
}

QTEST_MAIN(TestGridWidget)
#include "test_grid_widget.moc"
