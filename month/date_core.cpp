/*
 * Turns year, month and day into a day number and back, with std::chrono doing the calendar
 * arithmetic. Encoding checks the parts before building a date from them; both directions shift by
 * the same offset between the 1970 and 1899 day counts.
 */
#include "month/date_core.h"

#include <cassert>
#include <chrono>

namespace velorin {
namespace {

namespace chr = std::chrono;

// 1899-12-30 counted from 1970-01-01.
constexpr int kEpochOffset = -25569;

} // namespace

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
    assert(month >= 1 && month <= 12);
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

bool tryEncodeDate(int year, int month, int day, DateValue& out) {
    // The month is tested before daysInMonth runs, which indexes its table with it. On failure
    // `out` keeps its value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return false;
    const chr::sys_days days{chr::year{year} / chr::month{unsigned(month)} / chr::day{unsigned(day)}};
    // 1970-01-01 is 0 in sys_days and becomes 25569.
    out = DateValue(days.time_since_epoch().count() - kEpochOffset);
    return true;
}

DateValue encodeDate(int year, int month, int day) {
    DateValue date = 0;
    if (!tryEncodeDate(year, month, day, date))
        throw ConvertError(kDateEncodeError);
    return date;
}

DateParts decodeDate(DateValue date) {
    assert(date >= kFirstDate && date <= kLastDate);
    const chr::year_month_day ymd{chr::sys_days{chr::days{date + kEpochOffset}}};
    return {std::uint16_t(int(ymd.year())), std::uint16_t(unsigned(ymd.month())),
            std::uint16_t(unsigned(ymd.day()))};
}

// Day 0 is a Saturday: 693594 % 7 = 6.
int dayOfWeekIndex(DateValue date) {
    // date + 693594 counts 1 January of year 1 as day 1: positive for every valid date.
    return int((date + 693594) % 7); // [0, 6]
}

} // namespace velorin
