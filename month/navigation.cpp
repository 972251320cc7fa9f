#include "month/navigation.h"

#include "month/month_grid.h"

namespace velorin {

void MoveCalendar(MonthGrid& grid, int code) {
    switch (code) {
    case 1:
        if (grid.Year() > 0)
            grid.YearBack();
        break;
    case 2:
        grid.MonthBack();
        break;
    case 3:
        grid.MonthForward();
        break;
    case 4:
        grid.YearForward();
        break;
    default:
        break;
    }
}

} // namespace velorin
