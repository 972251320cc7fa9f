// Moving the grid as the navigation buttons do, on the grid alone.
#include "month/date_core.h"
#include "month/month_grid.h"
#include "month/navigation.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

using namespace velorin;

// Lets CalendarMove travel through the test table, where addColumn and QFETCH go by the meta type.
// The macro specialises a global template, so it stands outside any namespace and takes the
// qualified name.
Q_DECLARE_METATYPE(velorin::CalendarMove)

namespace {

// Joins the grid's three numbers into one date, so a single comparison covers day, month and year.
QDate shown(const MonthGrid& grid) {
    return QDate(grid.year(), grid.month(), grid.day());
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    // Each move from a day every step keeps, and from the days the steps clamp.
    void move_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<CalendarMove>("move");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("a year back") << QDate(2015, 8, 10) << CalendarMove::YearBack << QDate(2014, 8, 10);
        QTest::newRow("a month back") << QDate(2015, 8, 10) << CalendarMove::MonthBack << QDate(2015, 7, 10);
        QTest::newRow("a month forward") << QDate(2015, 8, 10) << CalendarMove::MonthForward << QDate(2015, 9, 10);
        QTest::newRow("a year forward") << QDate(2015, 8, 10) << CalendarMove::YearForward << QDate(2016, 8, 10);
        // 2016 is a leap year and 2015 is not, so day 29 is clamped to 28. The two rows below
        // clamp day 31 to the length of February, 28 in 2015 and 29 in 2016.
        QTest::newRow("a year back from 29 February") << QDate(2016, 2, 29) << CalendarMove::YearBack << QDate(2015, 2, 28);
        QTest::newRow("a month forward from 31 January") << QDate(2015, 1, 31) << CalendarMove::MonthForward << QDate(2015, 2, 28);
        QTest::newRow("a month back from 31 March") << QDate(2016, 3, 31) << CalendarMove::MonthBack << QDate(2016, 2, 29);
        QTest::newRow("a month back across the year") << QDate(2015, 1, 15) << CalendarMove::MonthBack << QDate(2014, 12, 15);
        QTest::newRow("a month forward across the year") << QDate(2014, 12, 15) << CalendarMove::MonthForward << QDate(2015, 1, 15);
        // A year back from year 1 leaves the date alone without an error, unlike a month back from
        // January of year 1, which throws in pastTheRange.
        QTest::newRow("a year back in year 1: nothing") << QDate(1, 6, 10) << CalendarMove::YearBack << QDate(1, 6, 10);
        QTest::newRow("a year forward into 9999") << QDate(9998, 12, 31) << CalendarMove::YearForward << QDate(9999, 12, 31);
    }
    void move() {
        QFETCH(QDate, start);
        QFETCH(CalendarMove, move);
        QFETCH(QDate, expected);
        // The function handed to the grid gives its starting day, so the test does not depend on
        // today's date. The comparison below proves the start before the move is judged.
        MonthGrid grid(nullptr, [start] { return start; });
        QCOMPARE(shown(grid), start);
        moveCalendar(grid, move);
        QCOMPARE(shown(grid), expected);
    }

    // Past either end of the range the grid's error comes through, and the date
    // stays as it was.
    void pastTheRange_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<CalendarMove>("move");
        QTest::newRow("a year forward in 9999") << QDate(9999, 6, 30) << CalendarMove::YearForward;
        QTest::newRow("a month forward in December 9999") << QDate(9999, 12, 31) << CalendarMove::MonthForward;
        QTest::newRow("a month back in January of year 1") << QDate(1, 1, 31) << CalendarMove::MonthBack;
    }
    void pastTheRange() {
        QFETCH(QDate, start);
        QFETCH(CalendarMove, move);
        MonthGrid grid(nullptr, [start] { return start; });
        // The spy is attached after the grid is built, so it counts only signals sent during the
        // move.
        QSignalSpy changes(&grid, &MonthGrid::changed);
        // Passes only if a ConvertError is thrown; no exception, or one of an unrelated type,
        // fails the test.
        QVERIFY_THROWS_EXCEPTION(ConvertError, moveCalendar(grid, move));
        QCOMPARE(shown(grid), start);
        // An unchanged date alone would not show a move that changed the grid and then put it
        // back; a signal sent on the way would be counted here.
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
