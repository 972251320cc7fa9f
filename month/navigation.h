// Moving the month grid a month or a year at a time, as the four navigation
// buttons do.
#pragma once

namespace velorin {

class MonthGrid;

enum class CalendarMove { YearBack, MonthBack, MonthForward, YearForward };

// Moves `grid` by `move`; a year back is not tried in year 0 or less. Throws what
// the grid throws for a date past either end of its range.
void moveCalendar(MonthGrid& grid, CalendarMove move);

} // namespace velorin
