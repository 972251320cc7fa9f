// The commands that move the grid's date: the four navigation buttons, the
// change-year dialog, and period lettering, which follows the year on show.
#include "app/main_window.h"

#include "app/window_accessible.h"
#include "dialogs/change_year_dialog.h"
#include "month/navigation.h"
#include "month/period_lettering.h"

#include <QAction>
#include <QFont>

namespace velorin {

void TFicha::NavigationClick(int code) {
    // The 31st guard: move from the 30th, then ask for the 31st again, which the grid
    // ignores when the month reached is shorter. A move that fails puts the 31st
    // back, so a failed click leaves the date and the title as they were.
    if (Calendario->Day() == 31) {
        Calendario->SetDay(30);
        try {
            MoveCalendar(*Calendario, code);
        } catch (...) {
            Calendario->SetDay(31);
            throw;
        }
        Calendario->SetDay(31);
    } else {
        MoveCalendar(*Calendario, code);
    }
    if (PeriodLetteringOn)
        ApplyPeriodLettering(*Calendario);
    // The focus stays on the button, so a screen reader hears the new date only if
    // told; a move that failed is told by its error box instead.
    Announce(*this, windowTitle());
}

void TFicha::BAnAntClick() { NavigationClick(1); }
void TFicha::BMesAntClick() { NavigationClick(2); }
void TFicha::BMesSigClick() { NavigationClick(3); }
void TFicha::BAnSigClick() { NavigationClick(4); }

void TFicha::Cambiarao1Click() {
    // Made when first needed: most runs never open it, and start-up stays quick.
    if (FCambAnio == nullptr)
        FCambAnio = new TFCambAnio(*Calendario, this);
    RunModal(FCambAnio);
    // Whatever the result: the year may have changed.
    if (PeriodLetteringOn)
        ApplyPeriodLettering(*Calendario);
}

void TFicha::FdepocaClick() {
    // The flag, not the item's check mark, says which way to switch: a checkable
    // action has already flipped its mark by the time its handler runs.
    if (PeriodLetteringOn) {
        Fdepoca->setChecked(false);
        CamFuen->setEnabled(true);
        Calendario->SetFontName(SavedFontName);
    } else {
        SavedFontName = Calendario->font().family().left(31);
        Fdepoca->setChecked(true);
        CamFuen->setEnabled(false);
        ApplyPeriodLettering(*Calendario);
    }
    PeriodLetteringOn = !PeriodLetteringOn;
}

} // namespace velorin
