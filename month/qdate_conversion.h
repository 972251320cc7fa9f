// The program's date values to and from Qt's dates, as the host's locale and clock
// speak them.
#pragma once

#include "month/date_core.h"

#include <QDate>

namespace velorin {

inline QDate toQDate(DateValue date) {
    const DateParts parts = decodeDate(date);
    return QDate(parts.year, parts.month, parts.day);
}

inline DateValue fromQDate(const QDate& date) {
    return encodeDate(date.year(), date.month(), date.day());
}

} // namespace velorin
