// The calendar date the program works on: a whole number of days counted from
// 30 December 1899 (day 0), proleptic Gregorian, valid from 1 January of year 1
// (day -693593) to 31 December 9999 (day 2958465). No Qt, no painting.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velorin {

using DateValue = std::int32_t;

inline constexpr DateValue kFirstDate = -693593; // 0001-01-01
inline constexpr DateValue kLastDate = 2958465;  // 9999-12-31

// A date that cannot be formed, or a text that is no number.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kDateEncodeError = "Invalid argument to date encode";

// Month and day start at 1.
struct DateParts {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

bool isLeapYear(int year);
// Month 1..12 only.
int daysInMonth(int year, int month);
// True and the date in `out` when year 1..9999, month 1..12, day 1..length.
bool tryEncodeDate(int year, int month, int day, DateValue& out);
// As tryEncodeDate; throws ConvertError(kDateEncodeError) otherwise.
DateValue encodeDate(int year, int month, int day);
// Precondition: kFirstDate <= date <= kLastDate.
DateParts decodeDate(DateValue date);
// 0 = Sunday .. 6 = Saturday.
int dayOfWeekIndex(DateValue date);

} // namespace velorin
