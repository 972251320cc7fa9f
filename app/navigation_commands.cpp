#include "app/navigation_commands.h"

#include "app/run_modal.h"
#include "app/window_accessible.h"
#include "dialogs/change_year_dialog.h"
#include "month/month_grid.h"
#include "month/period_lettering.h"

#include <QAction>
#include <QFont>

namespace velorin {

NavigationCommands::NavigationCommands(QWidget& window, MonthGrid& grid,
                                       QAction& periodLettering, QAction& changeFont)
    : QObject(&window), window_(window), grid_(grid), periodLettering_(periodLettering),
      changeFont_(changeFont) {}

void NavigationCommands::move(CalendarMove move) {
    // The 31st guard: move from the 30th, then ask for the 31st again, which the grid
    // ignores when the month reached is shorter. A move that fails puts the 31st
    // back, so a failed click leaves the date and the title as they were.
    if (grid_.day() == 31) {
        grid_.setDay(30);
        try {
            moveCalendar(grid_, move);
        } catch (...) {
            grid_.setDay(31);
            throw;
        }
        grid_.setDay(31);
    } else {
        moveCalendar(grid_, move);
    }
    if (periodLetteringOn_)
        applyPeriodLettering(grid_);
    // The focus stays on the button, so a screen reader hears the new date only if
    // told; a move that failed is told by its error box instead.
    announce(window_, window_.windowTitle());
}

void NavigationCommands::changeYear() {
    runModal(*changeYearDialog(), window_);
    // Whatever the result: the year may have changed.
    if (periodLetteringOn_)
        applyPeriodLettering(grid_);
}

void NavigationCommands::togglePeriodLettering() {
    // The flag, not the item's check mark, says which way to switch: a checkable
    // action has already flipped its mark by the time its handler runs.
    if (periodLetteringOn_) {
        periodLettering_.setChecked(false);
        changeFont_.setEnabled(true);
        grid_.setFontName(savedFontName_);
    } else {
        savedFontName_ = grid_.font().family().left(31);
        periodLettering_.setChecked(true);
        changeFont_.setEnabled(false);
        applyPeriodLettering(grid_);
    }
    periodLetteringOn_ = !periodLetteringOn_;
}

ChangeYearDialog* NavigationCommands::changeYearDialog() {
    if (changeYearDialog_ == nullptr)
        changeYearDialog_ = new ChangeYearDialog(grid_, &window_);
    return changeYearDialog_;
}

} // namespace velorin
