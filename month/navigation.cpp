#include "month/navigation.h"

#include "month/month_grid.h"

namespace velorin {

void moveCalendar(MonthGrid& grid, int code) {
    switch (code) {
    case 1:
        if (grid.year() > 0)
            grid.yearBack();
        break;
    case 2:
        grid.monthBack();
        break;
    case 3:
        grid.monthForward();
        break;
    case 4:
        grid.yearForward();
        break;
    default:
        break;
    }
}

} // namespace velorin
