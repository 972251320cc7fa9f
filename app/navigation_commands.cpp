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

void MainWindow::navigate(int code) {
    // The 31st guard: move from the 30th, then ask for the 31st again, which the grid
    // ignores when the month reached is shorter. A move that fails puts the 31st
    // back, so a failed click leaves the date and the title as they were.
    if (grid_->day() == 31) {
        grid_->setDay(30);
        try {
            moveCalendar(*grid_, code);
        } catch (...) {
            grid_->setDay(31);
            throw;
        }
        grid_->setDay(31);
    } else {
        moveCalendar(*grid_, code);
    }
    if (periodLetteringOn_)
        applyPeriodLettering(*grid_);
    // The focus stays on the button, so a screen reader hears the new date only if
    // told; a move that failed is told by its error box instead.
    announce(*this, windowTitle());
}

void MainWindow::onYearBack() {
    navigate(1);
}
void MainWindow::onMonthBack() {
    navigate(2);
}
void MainWindow::onMonthForward() {
    navigate(3);
}
void MainWindow::onYearForward() {
    navigate(4);
}

void MainWindow::onChangeYear() {
    runModal(changeYearDialog());
    // Whatever the result: the year may have changed.
    if (periodLetteringOn_)
        applyPeriodLettering(*grid_);
}

void MainWindow::onTogglePeriodLettering() {
    // The flag, not the item's check mark, says which way to switch: a checkable
    // action has already flipped its mark by the time its handler runs.
    if (periodLetteringOn_) {
        periodLetteringAction_->setChecked(false);
        changeFontAction_->setEnabled(true);
        grid_->setFontName(savedFontName_);
    } else {
        savedFontName_ = grid_->font().family().left(31);
        periodLetteringAction_->setChecked(true);
        changeFontAction_->setEnabled(false);
        applyPeriodLettering(*grid_);
    }
    periodLetteringOn_ = !periodLetteringOn_;
}

ChangeYearDialog* MainWindow::changeYearDialog() {
    if (changeYearDialog_ == nullptr)
        changeYearDialog_ = new ChangeYearDialog(*grid_, this);
    return changeYearDialog_;
}

} // namespace velorin
