// The date core against oracles of its own: a day-by-day walk over the whole range
// with separate year/month/day counters, and a fixture made by Python's datetime.
#include "month/date_core.h"

#include <QFile>
#include <QTest>

using namespace velorin;

namespace {

// The walk's own calendar, written apart from the code under test.
int walkMonthLength(int year, int month) {
    // The 400 rule is tested first, so 2000 gives 29, while 1900 fails both halves and gives 28.
    // Month must be 1 to 12, as any number outside the listed cases falls through to 31.
    if (month == 2)
        return (year % 400 == 0 || (year % 100 != 0 && year % 4 == 0)) ? 29 : 28;
    return (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
}

} // namespace

// QtTest runs each private slot as a test, except those ending in _data, which fill the table for
// the slot named before the suffix.
class TestDateCore : public QObject {
    Q_OBJECT
private slots:
    void wholeRangeWalk();
    void pythonFixture();
    void namedDates_data();
    void namedDates();
    void leapYears_data();
    void leapYears();
    void encodeRejects_data();
    void encodeRejects();
};

// Every day from 1 January 1 (a Monday) to 31 December 9999: the encoding counts
// up by one, decoding gives the parts back, the weekday advances by one mod 7.
void TestDateCore::wholeRangeWalk() {
    int year = 1, month = 1, day = 1;
    int weekday = 1; // Monday
    // From here on expected is advanced by the walk alone and not read back from the encoder, so a
    // slip in the code under test can't carry the oracle along with it.
    DateValue expected = kFirstDate;
    long long days = 0;
    for (;;) {
        DateValue encoded = 0;
        // A refusal and a wrong number both end the walk, because QFAIL returns from the slot. The
        // first bad day is reported rather than millions after it.
        if (!tryEncodeDate(year, month, day, encoded) || encoded != expected)
            QFAIL(qPrintable(QStringLiteral("encode %1-%2-%3 gave %4, expected %5")
                                 .arg(year)
                                 .arg(month)
                                 .arg(day)
                                 .arg(encoded)
                                 .arg(expected)));
        const DateParts parts = decodeDate(expected);
        if (parts.year != year || parts.month != month || parts.day != day)
            QFAIL(qPrintable(QStringLiteral("decode %1 gave %2-%3-%4")
                                 .arg(expected)
                                 .arg(parts.year)
                                 .arg(parts.month)
                                 .arg(parts.day)));
        if (dayOfWeekIndex(expected) != weekday)
            QFAIL(qPrintable(QStringLiteral("weekday of %1-%2-%3 is %4, expected %5")
                                 .arg(year)
                                 .arg(month)
                                 .arg(day)
                                 .arg(dayOfWeekIndex(expected))
                                 .arg(weekday)));
        ++days;
        // The exit stands before the increments, so expected still names 31 December 9999 after
        // the loop and no date in year 10000 is ever encoded.
        if (year == 9999 && month == 12 && day == 31)
            break;
        ++expected;
        weekday = (weekday + 1) % 7;
        // The length is looked up for the month just walked, before month moves on. After 31
        // December 2015 day becomes 32, which exceeds 31, so day goes to 1, month passes 12 and
        // returns to 1, and year becomes 2016.
        if (++day > walkMonthLength(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    QCOMPARE(expected, kLastDate);
    // The count includes both end days: 9999 * 365 = 3649635, plus 2499 - 99 + 24 = 2424 leap
    // days, makes 3652059.
    QCOMPARE(days, 3652059LL); // 9999 years of 365.2425 days
}

void TestDateCore::pythonFixture() {
    // The macro must expand to a string literal, since QStringLiteral accepts nothing else.
    QFile file(QStringLiteral(VELORIN_DATE_FIXTURE));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    int rows = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split(',');
        // A row is year, month, day, encoded value, weekday. The size is checked before the fields
        // are indexed, so a short row fails the test instead of reading past the list.
        QCOMPARE(f.size(), 5);
        const int year = f[0].toInt(), month = f[1].toInt(), day = f[2].toInt();
        const DateValue value = f[3].toInt();
        QCOMPARE(encodeDate(year, month, day), value);
        QCOMPARE(decodeDate(value),
                 (DateParts{std::uint16_t(year), std::uint16_t(month), std::uint16_t(day)}));
        QCOMPARE(dayOfWeekIndex(value), f[4].toInt());
        ++rows;
    }
    // Without a lower bound, an empty or cut-off fixture would pass with hardly anything compared.
    // Comments and blank lines don't count towards it.
    QVERIFY(rows >= 300);
}

void TestDateCore::namedDates_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Row entries must have exactly their column's type, so the bare literals below rely on
    // DateValue being int.
    QTest::addColumn<DateValue>("value");
    QTest::addColumn<int>("weekday");
    QTest::newRow("day 0, 30 Dec 1899") << 1899 << 12 << 30 << 0 << 6;
    QTest::newRow("31 Dec 1899") << 1899 << 12 << 31 << 1 << 0;
    QTest::newRow("1 Jan 1900") << 1900 << 1 << 1 << 2 << 1;
    QTest::newRow("first date") << 1 << 1 << 1 << kFirstDate << 1;
    // Friday follows from the walk's length: the last day lies 3652058 days after a Monday, which
    // leaves 4 when divided by 7, and 1 + 4 = 5.
    QTest::newRow("last date") << 9999 << 12 << 31 << kLastDate << 5;
    QTest::newRow("1 Feb 2015, a Sunday") << 2015 << 2 << 1 << 42036 << 0;
    QTest::newRow("1 Aug 2015, a Saturday") << 2015 << 8 << 1 << 42217 << 6;
}

void TestDateCore::namedDates() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(DateValue, value);
    QFETCH(int, weekday);
    QCOMPARE(encodeDate(year, month, day), value);
    QCOMPARE(dayOfWeekIndex(value), weekday);
}

void TestDateCore::leapYears_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900 no") << 1900 << false;
    QTest::newRow("2000 yes") << 2000 << true;
    QTest::newRow("2001 no") << 2001 << false;
    QTest::newRow("4 yes") << 4 << true;
    QTest::newRow("100 no") << 100 << false;
    QTest::newRow("400 yes") << 400 << true;
    QTest::newRow("1 no") << 1 << false;
    QTest::newRow("2016 yes") << 2016 << true;
    QTest::newRow("9996 yes") << 9996 << true;
    QTest::newRow("9999 no") << 9999 << false;
}

void TestDateCore::leapYears() {
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(isLeapYear(year), leap);
    QCOMPARE(daysInMonth(year, 2), leap ? 29 : 28);
    DateValue date = 0;
    // Three routes to the leap rule must agree: the year test, the length of February and whether
    // the encoder accepts 29 February.
    QCOMPARE(tryEncodeDate(year, 2, 29, date), leap);
}

void TestDateCore::encodeRejects_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("year 0") << 0 << 1 << 1;
    QTest::newRow("year 10000") << 10000 << 1 << 1;
    QTest::newRow("year -1") << -1 << 6 << 1;
    QTest::newRow("month 0") << 2015 << 0 << 1;
    QTest::newRow("month 13") << 2015 << 13 << 1;
    QTest::newRow("day 0") << 2015 << 1 << 0;
    QTest::newRow("day 32") << 2015 << 1 << 32;
    QTest::newRow("31 April") << 2015 << 4 << 31;
    QTest::newRow("29 Feb 1900") << 1900 << 2 << 29;
    QTest::newRow("29 Feb 2001") << 2001 << 2 << 29;
}

void TestDateCore::encodeRejects() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    // An arbitrary starting value shows whether a refused call writes to its output argument.
    DateValue date = 12345;
    QVERIFY(!tryEncodeDate(year, month, day, date));
    QCOMPARE(date, 12345); // untouched
    try {
        encodeDate(year, month, day);
        // Reached only if encodeDate returns normally, so the throwing form must refuse the same
        // rows as tryEncodeDate.
        QFAIL("no ConvertError");
    } catch (const ConvertError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Invalid argument to date encode"));
    }
}

QTEST_GUILESS_MAIN(TestDateCore)
#include "test_date_core.moc"
