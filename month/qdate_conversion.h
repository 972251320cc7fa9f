// The program's date values to and from Qt's dates, as the host's locale and clock
// speak them.
#pragma once

#include "month/date_core.h"

#include <QDate>

namespace velorin {

inline QDate ToQDate(DateValue date) {
    const DateParts parts = DecodeDate(date);
    return QDate(parts.year, parts.month, parts.day);
}

inline DateValue FromQDate(const QDate& date) {
    return EncodeDate(date.year(), date.month(), date.day());
}

} // namespace velorin
