/*
 * Answers for a single grid cell, keeping just a guarded pointer to the grid and a fixed position.
 * Names, state and geometry are worked out from the grid and its model at each call, so the same
 * object describes a new day once the month changes. dayNumber is the common test: 0 means a
 * header, a blank cell or a grid that is gone, and such a cell has no date, selection state or
 * action. The way back to the table goes through parent, on which table and columnHeaderCells
 * rely.
 */
#include "month/month_grid_cell_accessible.h"

#include "month/month_grid.h"
#include "platform/host.h"

#include <QWindow>

namespace velorin {

MonthGridCellAccessible::MonthGridCellAccessible(MonthGrid* grid, GridCell cell)
    : grid_(grid), cell_(cell) {}

void* MonthGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The casts matter: each base sits at its own offset, and the caller gets a bare void pointer
    // that must already point at the right one.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool MonthGridCellAccessible::isValid() const {
    // The pointer turns null when the grid is destroyed, so a cell still held by a client reports
    // itself invalid.
    return !grid_.isNull();
}

QObject* MonthGridCellAccessible::object() const {
    return nullptr;
}

QWindow* MonthGridCellAccessible::window() const {
    return grid_ ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MonthGridCellAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* MonthGridCellAccessible::parent() const {
    // Qt caches the interface per object, so this yields the same pointer each time; the table's
    // indexOfChild compares it with itself.
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QAccessibleInterface* MonthGridCellAccessible::child(int) const {
    return nullptr;
}

int MonthGridCellAccessible::childCount() const {
    return 0;
}

int MonthGridCellAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

int MonthGridCellAccessible::dayNumber() const {
    return grid_ && !isHeader() ? grid_->model().dayForCell(cell_.column, cell_.row) : 0;
}

QString MonthGridCellAccessible::text(QAccessible::Text type) const {
    if (!grid_ || type != QAccessible::Name)
        return {};
    // Headers must be handled first, because dayNumber is 0 for them as for blank cells and they
    // would end up unnamed.
    if (isHeader())
        return grid_->cellText(cell_.column, 0);
    const int day = dayNumber();
    if (day == 0)
        return {}; // a blank cell
    const MonthGridModel& model = grid_->model();
    return host::formatLongDate(QDate(model.year(), model.month(), day));
}

void MonthGridCellAccessible::setText(QAccessible::Text, const QString&) {}

QRect MonthGridCellAccessible::rect() const {
    if (!grid_)
        return {};
    const QRect local = grid_->cellRect(cell_.column, cell_.row);
    return {grid_->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::Role MonthGridCellAccessible::role() const {
    return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State MonthGridCellAccessible::state() const {
    QAccessible::State state;
    if (!grid_)
        return state;
    state.invisible = !grid_->isVisible();
    state.disabled = !grid_->isEnabled();
    // Header and blank cells stop here with visibility and enabled state alone, so they never
    // appear focusable or selected.
    if (dayNumber() == 0)
        return state;
    const MonthGridModel& model = grid_->model();
    const bool current = model.currentCell() == cell_;
    state.focusable = true;
    // A read-only grid still has a current cell that takes the focus and counts as selected, but
    // no other can be chosen.
    state.selectable = !model.readOnly();
    state.selected = current;
    state.focused = current && grid_->hasFocus();
    return state;
}

bool MonthGridCellAccessible::isSelected() const {
    return grid_ && grid_->model().currentCell() == cell_;
}

QList<QAccessibleInterface*> MonthGridCellAccessible::columnHeaderCells() const {
    // A header cell is its column's header too: table clients ask the first row
    // for a column's header.
    QAccessibleInterface* grid = parent();
    // Header cells are the table's first children, so the column number is also the header's child
    // index: column 3 is child 3.
    QAccessibleInterface* header = grid ? grid->child(cell_.column) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> MonthGridCellAccessible::rowHeaderCells() const {
    return {};
}

int MonthGridCellAccessible::columnIndex() const {
    return cell_.column;
}

// No row of its own: a header cell heads a column, and a day cell keeps its week
// to itself so that a screen reader speaks the day alone (see MonthGridAccessible).
int MonthGridCellAccessible::rowIndex() const {
    return -1;
}

int MonthGridCellAccessible::columnExtent() const {
    return 1;
}

int MonthGridCellAccessible::rowExtent() const {
    return 1;
}

QAccessibleInterface* MonthGridCellAccessible::table() const {
    return parent();
}

QStringList MonthGridCellAccessible::actionNames() const {
    // The day test comes first because it is also the null check: with the grid gone dayNumber is
    // 0, and grid_ is not dereferenced.
    if (dayNumber() == 0 || grid_->model().readOnly())
        return {};
    return {pressAction()};
}

void MonthGridCellAccessible::doAction(const QString& actionName) {
    // As a click on the cell: its day becomes the date (nothing for the present day).
    const int day = dayNumber();
    // The conditions of actionNames are tested again, since a client may call with a name it
    // fetched before the month or the read-only state changed.
    if (actionName == pressAction() && day != 0 && !grid_->model().readOnly())
        grid_->setDay(day);
}

QStringList MonthGridCellAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace velorin
