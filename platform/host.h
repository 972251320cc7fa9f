// What the host system tells the program: the long date format and the short
// weekday names of its locale, and today's date from its local clock. Qt Core
// only; everything else reaches the system's locale and clock through here.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace velorin::host {

// Reads the long date format of the system locale again; "MMMM d, yyyy" where the
// locale yields none. The format is first read when a date is first written.
void rereadLongDateFormat();

// `date` written in the long date format, with the month and weekday names read at start.
QString formatLongDate(const QDate& date);

// Abbreviated weekday names of the system locale, read once; index 0 = Sunday.
// "Sun".."Sat" where the locale yields none.
const QStringList& shortDayNames();

// Where today's date comes from; handed to whatever shows or starts on it.
using Clock = std::function<QDate()>;

// Today from the local clock, read at each call: the program's Clock.
QDate today();

} // namespace velorin::host
