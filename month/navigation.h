// Moving the month grid a month or a year at a time, by the move codes of the
// four navigation buttons.
#pragma once

namespace velorin {

class MonthGrid;

// Moves `grid`: 1 year back (not tried in year 0 or less), 2 month back, 3 month
// forward, 4 year forward; any other code does nothing. Throws what the grid
// throws for a date past either end of its range.
void moveCalendar(MonthGrid& grid, int code);

} // namespace velorin
