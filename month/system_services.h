// What the host system tells the program: the long date format and the short
// weekday names of its locale, and today's date from the local clock.
// Qt Core only; everything else reaches the system through here.
#pragma once

#include "month/date_core.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace velorin::host {

// Qt date format for the long date of the system locale, read at start and again
// by RereadLongDateFormat(); "MMMM d, yyyy" where the locale yields none.
QString LongDateFormat();
void RereadLongDateFormat();

// `date` written in the long date format, with the month and weekday names read at start.
QString FormatLongDate(DateValue date);

// Abbreviated weekday names of the system locale, read once; index 0 = Sunday.
// "Sun".."Sat" where the locale yields none.
const QStringList& ShortDayNames();

QDate ToQDate(DateValue date);
DateValue FromQDate(const QDate& date);

// Today from the local clock, read at each call.
DateValue Today();
// Tests put a clock of their own in place of the local one; an empty function restores it.
void SetClockForTesting(std::function<QDate()> clock);

} // namespace velorin::host
