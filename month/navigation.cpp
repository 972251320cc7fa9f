// The four navigation buttons: one routine moves the main window's grid, the
// handlers wrap it in the guard for the 31st.
#include "app/main_window.h"

namespace velorin {

void MoveCalendar(int code) {
    MonthGrid& grid = *Ficha->Calendario;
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

void TFicha::NavigationClick(int code) {
    // The 31st guard: move from the 30th, then ask for the 31st again, which the grid
    // ignores when the month reached is shorter. A move that fails puts the 31st
    // back, so a failed click leaves the date and the title as they were.
    if (Calendario->Day() == 31) {
        Calendario->SetDay(30);
        try {
            MoveCalendar(code);
        } catch (...) {
            Calendario->SetDay(31);
            throw;
        }
        Calendario->SetDay(31);
    } else {
        MoveCalendar(code);
    }
    if (PeriodLetteringOn)
        ApplyPeriodLettering();
}

void TFicha::BAnAntClick() { NavigationClick(1); }
void TFicha::BMesAntClick() { NavigationClick(2); }
void TFicha::BMesSigClick() { NavigationClick(3); }
void TFicha::BAnSigClick() { NavigationClick(4); }

} // namespace velorin
