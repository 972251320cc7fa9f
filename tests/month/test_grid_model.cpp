// The grid's model without a screen: part setter, moves, change events, layout,
// the cell/day mapping and the key table.
#include "grid_test_support.h"
#include "month/month_grid_model.h"

#include <QDate>
#include <QTest>

#include <memory>

using namespace velorin;

namespace {

// Unscoped, so a value converts to int by itself for the switch in run, and the table can carry
// operations in a plain int column without registering a metatype.
enum Op { SetYearOp, SetMonthOp, SetDayOp, YearBackOp, YearForwardOp, MonthBackOp, MonthForwardOp };

DateValue dateOf(int year, int month, int day) {
    return encodeDate(year, month, day);
}

// A model on a fixed "today" that counts its change and repaint notices.
struct Probe {
    // Must stay declared before model. Members are built in declaration order, and the model's
    // date source reads today, so the other order could hand it an unset value.
    DateValue today;
    MonthGridModel model;
    int changes = 0;
    int repaints = 0;

    // The date source and both listeners capture this, so a Probe must stay where it was built. In
    // a copy, the copied functions would still read and count in the first object.
    explicit Probe(DateValue start) : today(start), model([this] { return today; }) {
        // Listeners are attached once the model exists, so the counters cover what a test does to
        // the model and not its construction.
        model.setOnChange([this] { ++changes; });
        model.setOnRepaint([this] { ++repaints; });
    }
};

// Turns a table row's operation into a model call. The value is used by the three setters and
// ignored for the moves, whose rows pass 0. A ConvertError passes through to the caller.
void run(MonthGridModel& model, int op, int value) {
    switch (op) {
    case SetYearOp:
        model.setYear(value);
        break;
    case SetMonthOp:
        model.setMonth(value);
        break;
    case SetDayOp:
        model.setDay(value);
        break;
    case YearBackOp:
        model.yearBack();
        break;
    case YearForwardOp:
        model.yearForward();
        break;
    case MonthBackOp:
        model.monthBack();
        break;
    case MonthForwardOp:
        model.monthForward();
        break;
    default:
        // QFAIL returns from this helper alone. The failure is recorded, but the calling slot
        // carries on with its own comparisons.
        QFAIL("unknown operation");
    }
}

// Everything a failing or empty operation must leave as it was.
struct Snapshot {
    DateValue date;
    bool useCurrentDate;
    GridCell current;
    int leadingBlanks;
    explicit Snapshot(const MonthGridModel& m)
        : date(m.selectedDate()), useCurrentDate(m.useCurrentDate()), current(m.currentCell()),
          leadingBlanks(m.leadingBlanks()) {}
    // The defaulted comparison covers every field, so a field added to Snapshot joins the check
    // without further work. The date alone would not be enough, since the current cell can differ
    // from the selected day's cell.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void creation();
    void operations_data();
    void operations();
    void movesAgainstQDate();
    void failureKeepsMovedCurrentCell();
    void changeSeesNewLayout();
    void stepMonth_data();
    void stepMonth();
    void layout_data();
    void layout();
    void cellDayRoundTrip();
    void trySelectCell();
    void startOfWeek();
    void useCurrentDate();
    void keyTable_data();
    void keyTable();
    void pressKey_data();
    void pressKey();
};

void TestGridModel::creation() {
    Probe probe(dateOf(2015, 8, 15));
    QCOMPARE(probe.model.selectedDate(), dateOf(2015, 8, 15));
    QCOMPARE(probe.model.year(), 2015);
    QCOMPARE(probe.model.month(), 8);
    QCOMPARE(probe.model.day(), 15);
    QVERIFY(probe.model.useCurrentDate());
    QCOMPARE(probe.model.startOfWeek(), 0);
    QVERIFY(!probe.model.readOnly());
    // 1 August 2015 is a Saturday, index 6, and the week starts on Sunday, index 0, so six cells
    // stay blank. For day 15, k = 20 then gives column 20 % 7 = 6 and row 20 / 7 + 1 = 3.
    QCOMPARE(probe.model.leadingBlanks(), 6);
    QCOMPARE(probe.model.currentCell(), (GridCell{6, 3})); // k = 14 + 6 = 20
    QCOMPARE(probe.changes, 0);
}

// One table for the part setter and the four moves: start date, operation,
// expected date, number of changes, and whether ConvertError is raised.
void TestGridModel::operations_data() {
    QTest::addColumn<DateValue>("start");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("value");
    QTest::addColumn<DateValue>("expected");
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("fails");

    // A 30-day month makes day 31 out of range, while day 10 exists in every month, so month and
    // year changes from this date can't fail because of the day.
    const DateValue apr10 = dateOf(2015, 4, 10);
    // Part setter, checks in order.
    QTest::newRow("day 0 ignored") << apr10 << int(SetDayOp) << 0 << apr10 << 0 << false;
    QTest::newRow("day -1 ignored") << apr10 << int(SetDayOp) << -1 << apr10 << 0 << false;
    QTest::newRow("day 31 in April ignored") << apr10 << int(SetDayOp) << 31 << apr10 << 0 << false;
    // Setting the value already present counts as ignored. With no change expected, operations
    // also requires useCurrentDate to stay on, so such a call must not clear it.
    QTest::newRow("day present ignored") << apr10 << int(SetDayOp) << 10 << apr10 << 0 << false;
    QTest::newRow("day 30 in April")
        << apr10 << int(SetDayOp) << 30 << dateOf(2015, 4, 30) << 1 << false;
    QTest::newRow("day 29 Feb 1900 ignored")
        << dateOf(1900, 2, 1) << int(SetDayOp) << 29 << dateOf(1900, 2, 1) << 0 << false;
    QTest::newRow("day 29 Feb 2000")
        << dateOf(2000, 2, 1) << int(SetDayOp) << 29 << dateOf(2000, 2, 29) << 1 << false;
    QTest::newRow("day 29 Feb 2001 ignored")
        << dateOf(2001, 2, 1) << int(SetDayOp) << 29 << dateOf(2001, 2, 1) << 0 << false;
    QTest::newRow("month 0 ignored") << apr10 << int(SetMonthOp) << 0 << apr10 << 0 << false;
    QTest::newRow("month 13 ignored") << apr10 << int(SetMonthOp) << 13 << apr10 << 0 << false;
    QTest::newRow("month present ignored") << apr10 << int(SetMonthOp) << 4 << apr10 << 0 << false;
    QTest::newRow("month 12") << apr10 << int(SetMonthOp) << 12 << dateOf(2015, 12, 10) << 1
                              << false;
    // A month within 1 to 12 is not ignored even when the day doesn't fit it. The setter leaves
    // the day unclamped and raises ConvertError, unlike monthForward and monthBack, which shorten
    // the day.
    QTest::newRow("month shorter than day 31")
        << dateOf(2015, 1, 31) << int(SetMonthOp) << 4 << dateOf(2015, 1, 31) << 0 << true;
    QTest::newRow("month Feb on 30 Jan")
        << dateOf(2015, 1, 30) << int(SetMonthOp) << 2 << dateOf(2015, 1, 30) << 0 << true;
    QTest::newRow("month Mar on 31 Jan")
        << dateOf(2015, 1, 31) << int(SetMonthOp) << 3 << dateOf(2015, 3, 31) << 1 << false;
    QTest::newRow("year 0 ignored") << apr10 << int(SetYearOp) << 0 << apr10 << 0 << false;
    QTest::newRow("year present ignored") << apr10 << int(SetYearOp) << 2015 << apr10 << 0 << false;
    // The two ends of the year range differ: year 0 is quietly ignored, while 10000 gets as far as
    // the encoder and raises ConvertError.
    QTest::newRow("year 10000 fails") << apr10 << int(SetYearOp) << 10000 << apr10 << 0 << true;
    QTest::newRow("year 2001 on 29 Feb 2000 fails")
        << dateOf(2000, 2, 29) << int(SetYearOp) << 2001 << dateOf(2000, 2, 29) << 0 << true;
    QTest::newRow("year 2004 on 29 Feb 2000")
        << dateOf(2000, 2, 29) << int(SetYearOp) << 2004 << dateOf(2004, 2, 29) << 1 << false;
    QTest::newRow("year 1") << apr10 << int(SetYearOp) << 1 << dateOf(1, 4, 10) << 1 << false;
    QTest::newRow("year 9999") << apr10 << int(SetYearOp) << 9999 << dateOf(9999, 4, 10) << 1
                               << false;

    // Year moves.
    QTest::newRow("YearForward on 29 Feb 2000")
        << dateOf(2000, 2, 29) << int(YearForwardOp) << 0 << dateOf(2001, 2, 28) << 2 << false;
    QTest::newRow("YearBack on 29 Feb 2000")
        << dateOf(2000, 2, 29) << int(YearBackOp) << 0 << dateOf(1999, 2, 28) << 2 << false;
    QTest::newRow("YearBack on 29 Feb 4")
        << dateOf(4, 2, 29) << int(YearBackOp) << 0 << dateOf(3, 2, 28) << 2 << false;
    // The counterpart of the rows above: day 28 exists in both years, so nothing has to be
    // shortened and a single notice is sent.
    QTest::newRow("YearForward on 28 Feb 2000")
        << dateOf(2000, 2, 28) << int(YearForwardOp) << 0 << dateOf(2001, 2, 28) << 1 << false;
    QTest::newRow("YearForward on 28 Feb 1999")
        << dateOf(1999, 2, 28) << int(YearForwardOp) << 0 << dateOf(2000, 2, 28) << 1 << false;
    QTest::newRow("YearForward on 15 Jun")
        << dateOf(2015, 6, 15) << int(YearForwardOp) << 0 << dateOf(2016, 6, 15) << 1 << false;
    // Going back from year 1 does nothing and raises nothing, whereas going forward from 9999
    // raises ConvertError. Callers need to handle the two limits differently.
    QTest::newRow("YearBack in year 1")
        << dateOf(1, 7, 4) << int(YearBackOp) << 0 << dateOf(1, 7, 4) << 0 << false;
    QTest::newRow("YearBack on 1 Jan 1")
        << dateOf(1, 1, 1) << int(YearBackOp) << 0 << dateOf(1, 1, 1) << 0 << false;
    QTest::newRow("YearForward in 9999")
        << dateOf(9999, 12, 31) << int(YearForwardOp) << 0 << dateOf(9999, 12, 31) << 0 << true;
    QTest::newRow("YearForward from 9998")
        << dateOf(9998, 3, 1) << int(YearForwardOp) << 0 << dateOf(9999, 3, 1) << 1 << false;

    // Month moves.
    QTest::newRow("MonthForward 31 Jan 2001")
        << dateOf(2001, 1, 31) << int(MonthForwardOp) << 0 << dateOf(2001, 2, 28) << 1 << false;
    QTest::newRow("MonthForward 31 Jan 2000")
        << dateOf(2000, 1, 31) << int(MonthForwardOp) << 0 << dateOf(2000, 2, 29) << 1 << false;
    // The day is kept as a number and not as "last of the month", so 30 April goes to 30 May and
    // not to 31 May.
    QTest::newRow("MonthForward 30 Apr")
        << dateOf(2015, 4, 30) << int(MonthForwardOp) << 0 << dateOf(2015, 5, 30) << 1 << false;
    QTest::newRow("MonthForward 15 Dec 2001")
        << dateOf(2001, 12, 15) << int(MonthForwardOp) << 0 << dateOf(2002, 1, 15) << 1 << false;
    QTest::newRow("MonthForward 31 Mar")
        << dateOf(2015, 3, 31) << int(MonthForwardOp) << 0 << dateOf(2015, 4, 30) << 1 << false;
    QTest::newRow("MonthBack 31 Mar 2000")
        << dateOf(2000, 3, 31) << int(MonthBackOp) << 0 << dateOf(2000, 2, 29) << 1 << false;
    QTest::newRow("MonthBack 15 Jan 2002")
        << dateOf(2002, 1, 15) << int(MonthBackOp) << 0 << dateOf(2001, 12, 15) << 1 << false;
    QTest::newRow("MonthBack 31 Dec")
        << dateOf(2015, 12, 31) << int(MonthBackOp) << 0 << dateOf(2015, 11, 30) << 1 << false;
    QTest::newRow("MonthBack Feb 1")
        << dateOf(1, 2, 3) << int(MonthBackOp) << 0 << dateOf(1, 1, 3) << 1 << false;
    // Here 1 is the year. Unlike yearBack in year 1, monthBack from January of year 1 raises
    // ConvertError instead of doing nothing.
    QTest::newRow("MonthBack Jan 1")
        << dateOf(1, 1, 31) << int(MonthBackOp) << 0 << dateOf(1, 1, 31) << 0 << true;
    QTest::newRow("MonthForward Dec 9999")
        << dateOf(9999, 12, 1) << int(MonthForwardOp) << 0 << dateOf(9999, 12, 1) << 0 << true;
    QTest::newRow("MonthForward Nov 9999")
        << dateOf(9999, 11, 30) << int(MonthForwardOp) << 0 << dateOf(9999, 12, 30) << 1 << false;
}

void TestGridModel::operations() {
    QFETCH(DateValue, start);
    QFETCH(int, op);
    QFETCH(int, value);
    QFETCH(DateValue, expected);
    QFETCH(int, changes);
    QFETCH(bool, fails);

    Probe probe(start);
    // Taken before the operation, so ignored and failing rows can be held against the complete
    // earlier state.
    const Snapshot before(probe.model);
    bool raised = false;
    try {
        run(probe.model, op, value);
    } catch (const ConvertError& error) {
        raised = true;
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Invalid argument to date encode"));
    }
    // Comparing the flag after the try block catches both a missing exception and an unexpected
    // one.
    QCOMPARE(raised, fails);
    QCOMPARE(probe.model.selectedDate(), expected);
    QCOMPARE(probe.changes, changes);
    // Zero changes covers two kinds of row, ignored calls and raised errors, and both must leave
    // all of the snapshot alone.
    if (changes == 0) {
        QVERIFY(Snapshot(probe.model) == before);
    } else {
        // A Probe starts with useCurrentDate on. Of the operations that change the date, the two
        // month moves leave it on, while the year moves clear it just as the part setters do.
        const bool monthMove = op == MonthBackOp || op == MonthForwardOp;
        QCOMPARE(probe.model.useCurrentDate(),
                 monthMove); // the moves keep it; the setter clears it
        QCOMPARE(probe.model.currentCell(), probe.model.cellForDay(probe.model.day()));
    }
}

// The four moves against QDate's own month and year arithmetic, which clamps the
// day the same way, on every 11th day of the range (all days of the month occur).
void TestGridModel::movesAgainstQDate() {
    const QDate first(1, 1, 1);
    const QDate last(9999, 12, 31);
    int checked = 0;
    for (QDate date = first; date <= last; date = date.addDays(11)) {
        const DateValue start = dateOf(date.year(), date.month(), date.day());
        // Each move gets a new Probe, so all four start from the same date and not from the
        // previous move's result. The comparison stays outside the lambda because a failing
        // QCOMPARE returns without a value, which a lambda returning QDate can't do.
        const auto after = [start](auto move) {
            Probe probe(start);
            move(probe.model);
            const DateParts parts = decodeDate(probe.model.selectedDate());
            return QDate(parts.year, parts.month, parts.day);
        };
        // The four conditions leave out moves that would cross the range. There the model raises
        // ConvertError or stays put, while QDate would go on beyond year 9999 or before year 1, so
        // the results could not match.
        if (date.year() < 9999 || date.month() < 12)
            QCOMPARE(after([](MonthGridModel& m) { m.monthForward(); }), date.addMonths(1));
        if (date.year() > 1 || date.month() > 1)
            QCOMPARE(after([](MonthGridModel& m) { m.monthBack(); }), date.addMonths(-1));
        if (date.year() < 9999)
            QCOMPARE(after([](MonthGridModel& m) { m.yearForward(); }), date.addYears(1));
        if (date.year() > 1)
            QCOMPARE(after([](MonthGridModel& m) { m.yearBack(); }), date.addYears(-1));
        ++checked;
    }
    // 3652059 days in steps of 11 give 332006 start dates, so this bound shows that the loop
    // really covered the range.
    QVERIFY(checked > 300000);
}

// A failing operation keeps a current cell that the user moved before it.
void TestGridModel::failureKeepsMovedCurrentCell() {
    Probe probe(dateOf(9999, 12, 15));
    // The current cell now sits on day 20 while the selected date is still the 15th. If a failing
    // call redid the layout before raising, the cell would jump back to day 15 and the snapshot
    // would show it.
    QVERIFY(probe.model.trySelectCell(probe.model.cellForDay(20)));
    const Snapshot before(probe.model);
    QVERIFY_THROWS_EXCEPTION(ConvertError, probe.model.monthForward());
    QVERIFY_THROWS_EXCEPTION(ConvertError, probe.model.yearForward());
    QVERIFY_THROWS_EXCEPTION(ConvertError, probe.model.setYear(10000));
    QVERIFY(Snapshot(probe.model) == before);
    QCOMPARE(probe.changes, 0);
}

// The change notice comes after the relayout: a listener sees the new day's cell.
void TestGridModel::changeSeesNewLayout() {
    // 31 August is chosen because the move changes everything a listener can look at: the day
    // shrinks to 30, the leading blanks go from 6 to 2, and the current cell moves.
    Probe probe(dateOf(2015, 8, 31));
    int checked = 0;
    probe.model.setOnChange([&] {
        QCOMPARE(probe.model.selectedDate(), dateOf(2015, 9, 30));
        QCOMPARE(probe.model.leadingBlanks(), 2); // 1 September 2015 is a Tuesday
        QCOMPARE(probe.model.currentCell(), probe.model.cellForDay(30));
        // A failing QCOMPARE returns from the lambda before this line. A final count of 1
        // therefore means that the listener ran to its end exactly once.
        ++checked;
    });
    probe.model.monthForward();
    QCOMPARE(checked, 1);
}

void TestGridModel::stepMonth_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("toYear");
    QTest::addColumn<int>("toMonth");
    QTest::newRow("Dec + 1") << 2001 << 12 << 1 << 2002 << 1;
    QTest::newRow("Jan - 1") << 2002 << 1 << -1 << 2001 << 12;
    // The step itself has no range limit and returns year 0 or 10000 as it stands, so whoever uses
    // the result must check the year.
    QTest::newRow("Jan 1 - 1 leaves the range") << 1 << 1 << -1 << 0 << 12;
    QTest::newRow("Dec 9999 + 1 leaves the range") << 9999 << 12 << 1 << 10000 << 1;
    QTest::newRow("Jun + 0") << 2015 << 6 << 0 << 2015 << 6;
    // Counting months from zero as year * 12 + month - 1, this is 24190 + 14 = 24204, or 2017 * 12
    // + 0, which is January 2017. The next row is 24181 - 26 = 24155, or 2012 * 12 + 11, December
    // 2012.
    QTest::newRow("Nov + 14") << 2015 << 11 << 14 << 2017 << 1;
    QTest::newRow("Feb - 26") << 2015 << 2 << -26 << 2012 << 12;
}

void TestGridModel::stepMonth() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, months);
    QFETCH(int, toYear);
    QFETCH(int, toMonth);
    // The velorin:: prefix is needed because inside this class the plain name stepMonth finds the
    // test slot and hides the free function.
    QCOMPARE(velorin::stepMonth({year, month}, months), (YearMonth{toYear, toMonth}));
}

// Days listed by (column, row) for a few months, against their weekdays by hand.
void TestGridModel::layout_data() {
    QTest::addColumn<DateValue>("date");
    QTest::addColumn<int>("startOfWeek");
    QTest::addColumn<int>("leading");
    QTest::addColumn<GridCell>("dayOne");
    QTest::addColumn<GridCell>("lastDay");
    QTest::addColumn<int>("lastWeekRow"); // last row holding a day
    // The smallest layout: 28 days starting on the first day of the week fill exactly four rows,
    // so rows 5 and 6 must be blank.
    QTest::newRow("Feb 2015") << dateOf(2015, 2, 10) << 0 << 0 << GridCell{0, 1} << GridCell{6, 4}
                              << 4;
    // The largest layout: 6 blanks and 31 days take 37 cells. Day 31 has index 36 = 5 * 7 + 1,
    // which puts it at column 1 of row 6.
    QTest::newRow("Aug 2015") << dateOf(2015, 8, 10) << 0 << 6 << GridCell{6, 1} << GridCell{1, 6}
                              << 6;
    QTest::newRow("Aug 2015 Monday first")
        << dateOf(2015, 8, 10) << 1 << 5 << GridCell{5, 1} << GridCell{0, 6} << 6;
    QTest::newRow("Feb 2015 Monday first")
        << dateOf(2015, 2, 10) << 1 << 6 << GridCell{6, 1} << GridCell{5, 5} << 5;
    // With a week start later than the month's first weekday the difference goes negative and has
    // to wrap: 1 February 2000 is a Tuesday, so (2 - 6 + 7) % 7 = 3 blanks.
    QTest::newRow("Feb 2000 Saturday first")
        << dateOf(2000, 2, 10) << 6 << 3 << GridCell{3, 1} << GridCell{3, 5} << 5;
    QTest::newRow("Jan 1") << dateOf(1, 1, 10) << 0 << 1 << GridCell{1, 1} << GridCell{3, 5} << 5;
    QTest::newRow("Dec 9999") << dateOf(9999, 12, 10) << 0 << 3 << GridCell{3, 1} << GridCell{5, 5}
                              << 5;
}

void TestGridModel::layout() {
    QFETCH(DateValue, date);
    QFETCH(int, startOfWeek);
    QFETCH(int, leading);
    QFETCH(GridCell, dayOne);
    QFETCH(GridCell, lastDay);
    QFETCH(int, lastWeekRow);

    Probe probe(date);
    probe.model.setStartOfWeek(startOfWeek);
    const MonthGridModel& m = probe.model;
    QCOMPARE(m.leadingBlanks(), leading);
    QCOMPARE(m.dayForCell(dayOne.column, dayOne.row), 1);
    QCOMPARE(m.dayForCell(lastDay.column, lastDay.row), m.daysInShownMonth());
    QCOMPARE(m.cellForDay(1), dayOne);
    QCOMPARE(m.cellForDay(m.daysInShownMonth()), lastDay);
    // Rows below the last week must report 0, the mark for a blank cell. When the last day already
    // sits in the bottom row the loop has nothing to do.
    for (int row = lastWeekRow + 1; row <= kLastWeekRow; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            QCOMPARE(m.dayForCell(column, row), 0);
    for (int column = 0; column < dayOne.column; ++column)
        QCOMPARE(m.dayForCell(column, 1), 0);
}

// Every cell of every month of some years under every startOfWeek: the two
// mappings are inverse, each day sits in its weekday's column, the header is empty.
void TestGridModel::cellDayRoundTrip() {
    // The years include both ends of the range, common centuries (100, 1900), a leap century
    // (2000) and ordinary leap years. With 12 months and 7 week starts this makes 840 grids.
    for (int year : {1, 4, 100, 1582, 1899, 1900, 2000, 2015, 2016, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            for (int startOfWeek = 0; startOfWeek < 7; ++startOfWeek) {
                Probe probe(dateOf(year, month, 1));
                probe.model.setStartOfWeek(startOfWeek);
                const MonthGridModel& m = probe.model;
                int dayCells = 0;
                for (int column = 0; column < kGridColumns; ++column) {
                    QCOMPARE(m.dayForCell(column, 0), 0);
                    for (int row = kFirstWeekRow; row <= kLastWeekRow; ++row) {
                        const int day = m.dayForCell(column, row);
                        if (day == 0)
                            continue;
                        ++dayCells;
                        QCOMPARE(m.cellForDay(day), (GridCell{column, row}));
                        const int weekday = dayOfWeekIndex(dateOf(year, month, day));
                        // Adding 7 keeps the left side from going negative, as C++ % would then
                        // give a negative column. A Sunday in a week starting on Monday gives (0 -
                        // 1 + 7) % 7 = 6.
                        QCOMPARE(column, (weekday - startOfWeek + 7) % 7);
                    }
                }
                // Each filled cell was matched to its day's one cell above, so no day can appear
                // twice. The right total then means that none is missing either.
                QCOMPARE(dayCells, daysInMonth(year, month));
                for (int day = 1; day <= m.daysInShownMonth(); ++day) {
                    const GridCell cell = m.cellForDay(day);
                    QCOMPARE(m.dayForCell(cell.column, cell.row), day);
                }
            }
        }
    }
}

void TestGridModel::trySelectCell() {
    Probe probe(dateOf(2015, 8, 10)); // six leading blanks; day 10 at (1, 3)
    MonthGridModel& m = probe.model;
    const GridCell start = m.currentCell();
    QCOMPARE(start, (GridCell{1, 3}));
    QVERIFY(!m.trySelectCell({0, 1})); // blank before day 1
    QVERIFY(!m.trySelectCell({2, 6})); // blank after day 31
    QVERIFY(!m.trySelectCell({3, 0})); // header
    // The column needs its own range check. Taken as plain arithmetic, (7, 2) has index 14, which
    // minus 6 blanks would land on day 9, a real day.
    QVERIFY(!m.trySelectCell({7, 2})); // beyond the last column
    QCOMPARE(m.currentCell(), start);
    QCOMPARE(probe.repaints, 0);
    // True means that the cell is current after the call, not that it moved, so callers can't use
    // the result to detect a change.
    QVERIFY(m.trySelectCell(start)); // already current: no repaint
    QCOMPARE(probe.repaints, 0);

    // The index is 3 * 7 + 4 = 25, and 25 - 6 + 1 = 20. Selecting asks for a repaint but sends no
    // change notice, since the date has not moved yet.
    QVERIFY(m.trySelectCell({4, 4})); // day 20
    QCOMPARE(m.currentCell(), (GridCell{4, 4}));
    QCOMPARE(m.day(), 10); // the date waits for the chosen step
    QCOMPARE(probe.repaints, 1);
    QCOMPARE(probe.changes, 0);
    // Takes over the current cell's day as the selected date, which is the second half of a
    // selection begun by trySelectCell.
    m.chooseCurrentCell();
    QCOMPARE(m.day(), 20);
    QCOMPARE(probe.changes, 1);
    m.chooseCurrentCell(); // the present day: nothing
    QCOMPARE(probe.changes, 1);

    m.setReadOnly(true);
    // (5, 3) holds 14 August, a day that could otherwise be selected, so the refusal comes from
    // the read-only flag and not from a blank.
    QVERIFY(!m.trySelectCell({5, 3}));
    QCOMPARE(m.currentCell(), (GridCell{4, 4}));
    // Read-only stops cell selection but not the month moves, so the layout must still be able to
    // set the current cell by itself.
    m.monthForward(); // a relayout still places the cell
    QCOMPARE(m.currentCell(), m.cellForDay(20));
}

void TestGridModel::startOfWeek() {
    Probe probe(dateOf(2015, 8, 1));
    // 0 is already the start of the week, so the call must not ask for a repaint.
    probe.model.setStartOfWeek(0);
    QCOMPARE(probe.repaints, 0);
    probe.model.setStartOfWeek(1);
    QCOMPARE(probe.model.leadingBlanks(), 5);
    QCOMPARE(probe.model.currentCell(), (GridCell{5, 1}));
    QCOMPARE(probe.repaints, 1);
    // Shifting the columns moves the selected day's cell but not the date, so it is a matter for
    // repainting and no change is announced.
    QCOMPARE(probe.changes, 0);
    QVERIFY(probe.model.useCurrentDate());
}

void TestGridModel::useCurrentDate() {
    Probe probe(dateOf(2015, 8, 1));
    probe.model.setDay(5);
    QVERIFY(!probe.model.useCurrentDate());
    // Changing the clock has no effect on its own. The model takes the new date when
    // useCurrentDate goes from off to on.
    probe.today = dateOf(2020, 2, 29);
    probe.model.setUseCurrentDate(false); // no difference: nothing read
    QCOMPARE(probe.model.selectedDate(), dateOf(2015, 8, 5));
    probe.model.setUseCurrentDate(true);
    QVERIFY(probe.model.useCurrentDate());
    QCOMPARE(probe.model.selectedDate(), dateOf(2020, 2, 29));
    QCOMPARE(probe.model.currentCell(), probe.model.cellForDay(29));
    // Switching useCurrentDate on moved the date from 2015 to 2020 without a change notice, so a
    // listener alone does not learn of every new date.
    QCOMPARE(probe.changes, 1); // only the setDay
    probe.model.monthForward();
    QVERIFY(probe.model.useCurrentDate()); // a month move keeps it
    probe.model.setUseCurrentDate(false);
    QVERIFY(!probe.model.useCurrentDate());
    // Switching it off keeps the date then shown, here one month after the clock's date, and does
    // not go back to the 5 August set earlier.
    QCOMPARE(probe.model.selectedDate(), dateOf(2020, 3, 29));
}

void TestGridModel::keyTable_data() {
    QTest::addColumn<GridCell>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<GridCell>("target");
    // A cell away from every edge, so each key's move shows in full and isn't cut short by a
    // limit.
    const GridCell mid{3, 3};
    QTest::newRow("Left") << mid << int(GridKey::Left) << false << GridCell{2, 3};
    QTest::newRow("Right") << mid << int(GridKey::Right) << false << GridCell{4, 3};
    QTest::newRow("Up") << mid << int(GridKey::Up) << false << GridCell{3, 2};
    QTest::newRow("Down") << mid << int(GridKey::Down) << false << GridCell{3, 4};
    QTest::newRow("Home") << mid << int(GridKey::Home) << false << GridCell{0, 3};
    QTest::newRow("End") << mid << int(GridKey::End) << false << GridCell{6, 3};
    // Paging stays within the shown month: it keeps the column and goes to the first or last week
    // row, rather than turning to another month.
    QTest::newRow("PgUp") << mid << int(GridKey::PageUp) << false << GridCell{3, 1};
    QTest::newRow("PgDn") << mid << int(GridKey::PageDown) << false << GridCell{3, 6};
    QTest::newRow("Ctrl+Left") << mid << int(GridKey::Left) << true << GridCell{0, 3};
    QTest::newRow("Ctrl+Right") << mid << int(GridKey::Right) << true << GridCell{6, 3};
    // Ctrl with Up or Down has no move of its own. The starting cell comes back as the target,
    // which pressKey treats as no change.
    QTest::newRow("Ctrl+Up nowhere") << mid << int(GridKey::Up) << true << mid;
    QTest::newRow("Ctrl+Down nowhere") << mid << int(GridKey::Down) << true << mid;
    QTest::newRow("Ctrl+Home") << mid << int(GridKey::Home) << true << GridCell{0, 1};
    QTest::newRow("Ctrl+End") << mid << int(GridKey::End) << true << GridCell{6, 6};
    QTest::newRow("Ctrl+PgUp") << mid << int(GridKey::PageUp) << true << GridCell{3, 1};
    QTest::newRow("Ctrl+PgDn") << mid << int(GridKey::PageDown) << true << GridCell{3, 6};
    // Steps stop at the edge and don't wrap: Left from column 0 does not continue on the row
    // above.
    QTest::newRow("Left at column 0 stays")
        << GridCell{0, 2} << int(GridKey::Left) << false << GridCell{0, 2};
    QTest::newRow("Right at column 6 stays")
        << GridCell{6, 2} << int(GridKey::Right) << false << GridCell{6, 2};
    QTest::newRow("Up at row 1 stays")
        << GridCell{4, 1} << int(GridKey::Up) << false << GridCell{4, 1};
    QTest::newRow("Down at row 6 stays")
        << GridCell{4, 6} << int(GridKey::Down) << false << GridCell{4, 6};
    // From the far edge: the far jump reaches the other edge of the row or the grid.
    QTest::newRow("Home from column 6") << GridCell{6, 4} << int(GridKey::Home) << false << GridCell{0, 4};
    QTest::newRow("End from column 0") << GridCell{0, 4} << int(GridKey::End) << false << GridCell{6, 4};
    QTest::newRow("Ctrl+Left from column 6") << GridCell{6, 2} << int(GridKey::Left) << true << GridCell{0, 2};
    QTest::newRow("Ctrl+Right from column 0") << GridCell{0, 2} << int(GridKey::Right) << true << GridCell{6, 2};
    QTest::newRow("Ctrl+Home from the last cell") << GridCell{6, 6} << int(GridKey::Home) << true << GridCell{0, 1};
    QTest::newRow("Ctrl+End from the first cell") << GridCell{0, 1} << int(GridKey::End) << true << GridCell{6, 6};
    QTest::newRow("PgUp from row 6") << GridCell{2, 6} << int(GridKey::PageUp) << false << GridCell{2, 1};
    QTest::newRow("PgDn from row 1") << GridCell{2, 1} << int(GridKey::PageDown) << false << GridCell{2, 6};
}

void TestGridModel::keyTable() {
    QFETCH(GridCell, from);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(GridCell, target);
    // Called on the class without a model, so the table knows nothing of months and may name blank
    // cells. Refusing those is left to pressKey.
    QCOMPARE(MonthGridModel::targetForKey(from, GridKey(key), ctrl), target);
}

// Keys through the model: the day changes only when the target is another day.
void TestGridModel::pressKey_data() {
    QTest::addColumn<DateValue>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("changes");
    // August 2015: day 1 at (6, 1), day 31 at (1, 6).
    QTest::newRow("Left on day 1 not in column 0")
        << dateOf(2015, 8, 1) << int(GridKey::Left) << false << 1 << 0;
    QTest::newRow("Home on day 1 not in column 0")
        << dateOf(2015, 8, 1) << int(GridKey::Home) << false << 1 << 0;
    QTest::newRow("Up in week row 1") << dateOf(2015, 8, 1) << int(GridKey::Up) << false << 1 << 0;
    QTest::newRow("Down in week row 6")
        << dateOf(2015, 8, 30) << int(GridKey::Down) << false << 30 << 0;
    QTest::newRow("Right on day 31 onto a blank")
        << dateOf(2015, 8, 31) << int(GridKey::Right) << false << 31 << 0;
    QTest::newRow("Down onto day 8") << dateOf(2015, 8, 1) << int(GridKey::Down) << false << 8 << 1;
    QTest::newRow("Right to day 11")
        << dateOf(2015, 8, 10) << int(GridKey::Right) << false << 11 << 1;
    // 3 August has index 2 + 6 = 8, so it is at (1, 2). End leads to (6, 2), index 13, and 13 - 6
    // + 1 = 8.
    QTest::newRow("End in row 2") << dateOf(2015, 8, 3) << int(GridKey::End) << false << 8 << 1;
    QTest::newRow("PgUp onto blank")
        << dateOf(2015, 8, 10) << int(GridKey::PageUp) << false << 10 << 0;
    QTest::newRow("PgDn onto day 31")
        << dateOf(2015, 8, 3) << int(GridKey::PageDown) << false << 31 << 1;
    QTest::newRow("Ctrl+End onto blank")
        << dateOf(2015, 8, 3) << int(GridKey::End) << true << 3 << 0;
    QTest::newRow("Ctrl+Home onto blank")
        << dateOf(2015, 8, 3) << int(GridKey::Home) << true << 3 << 0;
    // February 2015 has no leading blanks, so the same key that finds a blank in August reaches
    // day 1 here.
    QTest::newRow("Ctrl+Home Feb 2015")
        << dateOf(2015, 2, 18) << int(GridKey::Home) << true << 1 << 1;
    QTest::newRow("Ctrl+Up") << dateOf(2015, 8, 10) << int(GridKey::Up) << true << 10 << 0;
    QTest::newRow("Ctrl+Down") << dateOf(2015, 8, 10) << int(GridKey::Down) << true << 10 << 0;
}

void TestGridModel::pressKey() {
    QFETCH(DateValue, start);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, day);
    QFETCH(int, changes);
    Probe probe(start);
    const GridCell before = probe.model.currentCell();
    probe.model.pressKey(GridKey(key), ctrl);
    QCOMPARE(probe.model.day(), day);
    QCOMPARE(probe.changes, changes);
    if (changes == 0)
        QCOMPARE(probe.model.currentCell(), before);
    // Unlike trySelectCell, a key press takes the new day over at once, so the current cell and
    // the selected date must agree afterwards whether or not anything moved.
    QCOMPARE(probe.model.currentCell(), probe.model.cellForDay(probe.model.day()));
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "test_grid_model.moc"
