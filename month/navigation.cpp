/*
 * Maps each move to one call on the grid and lets its exceptions reach the caller; the year is
 * read just for a year back.
 */
#include "month/navigation.h"

#include "month/month_grid.h"

namespace velorin {

void moveCalendar(MonthGrid& grid, CalendarMove move) {
    switch (move) {
    case CalendarMove::YearBack:
        if (grid.year() > 0)
            grid.yearBack();
        break;
    case CalendarMove::MonthBack:
        grid.monthBack();
        break;
    case CalendarMove::MonthForward:
        grid.monthForward();
        break;
    case CalendarMove::YearForward:
        grid.yearForward();
        break;
    }
}

} // namespace velorin
