// Moving the grid by the navigation buttons' move codes, on the grid alone.
#include "month/date_core.h"
#include "month/month_grid.h"
#include "month/navigation.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

using namespace velorin;

namespace {

QDate shown(const MonthGrid& grid) {
    return QDate(grid.year(), grid.month(), grid.day());
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    // Each code from a day every step keeps, and from the days the steps clamp.
    void move_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("1: a year back") << QDate(2015, 8, 10) << 1 << QDate(2014, 8, 10);
        QTest::newRow("2: a month back") << QDate(2015, 8, 10) << 2 << QDate(2015, 7, 10);
        QTest::newRow("3: a month forward") << QDate(2015, 8, 10) << 3 << QDate(2015, 9, 10);
        QTest::newRow("4: a year forward") << QDate(2015, 8, 10) << 4 << QDate(2016, 8, 10);
        QTest::newRow("0: nothing") << QDate(2015, 8, 10) << 0 << QDate(2015, 8, 10);
        QTest::newRow("5: nothing") << QDate(2015, 8, 10) << 5 << QDate(2015, 8, 10);
        QTest::newRow("-1: nothing") << QDate(2015, 8, 10) << -1 << QDate(2015, 8, 10);
        QTest::newRow("1 from 29 February") << QDate(2016, 2, 29) << 1 << QDate(2015, 2, 28);
        QTest::newRow("3 from 31 January") << QDate(2015, 1, 31) << 3 << QDate(2015, 2, 28);
        QTest::newRow("2 from 31 March") << QDate(2016, 3, 31) << 2 << QDate(2016, 2, 29);
        QTest::newRow("2 across the year") << QDate(2015, 1, 15) << 2 << QDate(2014, 12, 15);
        QTest::newRow("3 across the year") << QDate(2014, 12, 15) << 3 << QDate(2015, 1, 15);
        QTest::newRow("1 in year 1: nothing") << QDate(1, 6, 10) << 1 << QDate(1, 6, 10);
        QTest::newRow("4 into 9999") << QDate(9998, 12, 31) << 4 << QDate(9999, 12, 31);
    }
    void move() {
        QFETCH(QDate, start);
        QFETCH(int, code);
        QFETCH(QDate, expected);
        MonthGrid grid(nullptr, [start] { return start; });
        QCOMPARE(shown(grid), start);
        moveCalendar(grid, code);
        QCOMPARE(shown(grid), expected);
    }

    // Past either end of the range the grid's error comes through, and the date
    // stays as it was.
    void pastTheRange_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("code");
        QTest::newRow("4 in 9999") << QDate(9999, 6, 30) << 4;
        QTest::newRow("3 in December 9999") << QDate(9999, 12, 31) << 3;
        QTest::newRow("2 in January of year 1") << QDate(1, 1, 31) << 2;
    }
    void pastTheRange() {
        QFETCH(QDate, start);
        QFETCH(int, code);
        MonthGrid grid(nullptr, [start] { return start; });
        QSignalSpy changes(&grid, &MonthGrid::OnChange);
        QVERIFY_THROWS_EXCEPTION(ConvertError, moveCalendar(grid, code));
        QCOMPARE(shown(grid), start);
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
