// The long date as the tests' locale (C.UTF-8, Qt's English) writes it, "Wednesday,
// 16 December 2026", spelt out from QDate's weekday and month by hand: a reading
// that shares nothing with the program's own formatting.
#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace velorin::testing {

inline QString englishLongDate(const QDate& date) {
    static constexpr std::array<const char*, 7> kWeekdays{
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static constexpr std::array<const char*, 12> kMonths{
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kWeekdays[std::size_t(date.dayOfWeek() - 1)]))
        .arg(date.day())
        .arg(QLatin1String(kMonths[std::size_t(date.month() - 1)]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace velorin::testing
