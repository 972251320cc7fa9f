/*
 * Presents the month grid to assistive technology as a table and reports what changes in it. Qt
 * reaches the table through the installed factory; the table makes each cell interface on first
 * request and files its id by child index. Changes arrive from the grid through the announce
 * functions: gridChanged compares the model with the values remembered last time and sends a
 * relayout with a selection, a selection alone, or nothing. Events name the grid widget plus a
 * child index, so childIndex, child and cell must keep to one numbering.
 */
#include "month/month_grid_accessible.h"

#include "month/month_grid.h"
#include "month/month_grid_cell_accessible.h"

#include <QLocale>
#include <QTimer>

namespace velorin {
namespace {

QAccessibleInterface* gridInterfaceFactory(const QString& className, QObject* object) {
    // Qt offers the object's class name first and then those of its base classes, so a subclass of
    // the grid still matches here. The match is also what justifies the static_cast.
    if (object && className == QLatin1String(MonthGrid::staticMetaObject.className()))
        return new MonthGridAccessible(static_cast<MonthGrid*>(object));
    return nullptr;
}

// The grid's interface while a screen reader listens; none otherwise, when Qt
// would drop every event anyway.
MonthGridAccessible* listenedInterface(MonthGrid& grid) {
    if (!QAccessible::isActive())
        return nullptr;
    // The query makes the interface if the grid has none yet, so an announcement may be the very
    // thing that runs the constructor. The cast gives null if another factory supplied a different
    // interface.
    return dynamic_cast<MonthGridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
}

bool isCellOfGrid(GridCell cell) {
    return cell.column >= 0 && cell.column < kGridColumns && cell.row >= 0 && cell.row < kGridRows;
}

} // namespace

// Qt keeps a factory once however often it is installed.
void installMonthGridAccessibility() {
    QAccessible::installFactory(&gridInterfaceFactory);
}

void announceGridChange(MonthGrid& grid) {
    if (MonthGridAccessible* table = listenedInterface(grid))
        table->gridChanged();
}

void announceGridFocus(MonthGrid& grid) {
    if (!QAccessible::isActive())
        return;
    // The widget's own focus event follows this focus-in handler; the cell's
    // focus goes after it, or a screen reader would stop at the table.
    QTimer::singleShot(0, &grid, [&grid] {
        // The focus may have moved on before this deferred call runs. With the grid as the timer's
        // context object, the call is dropped if the grid is destroyed first.
        if (!grid.hasFocus())
            return;
        if (MonthGridAccessible* table = listenedInterface(grid))
            table->sendCurrentCellFocus();
    });
}

MonthGridAccessible::MonthGridAccessible(MonthGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {
    // Starts from the model as it is now, so a first gridChanged right after construction finds no
    // difference; announced_ makes it send the selection all the same.
    rememberShown(grid->model());
}

MonthGridAccessible::~MonthGridAccessible() {
    // Qt's registry holds the cells by id, and deleting by id destroys the cell too. An id of 0
    // marks a cell nobody asked for.
    for (QAccessible::Id id : cellIds_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

MonthGrid* MonthGridAccessible::monthGrid() const {
    return static_cast<MonthGrid*>(widget());
}

void* MonthGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString MonthGridAccessible::monthShown() const {
    const MonthGridModel& model = monthGrid()->model();
    return QLocale::system().standaloneMonthName(model.month(), QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(model.year());
}

QString MonthGridAccessible::text(QAccessible::Text type) const {
    // A text set on the widget itself wins; the month is only the fallback.
    const QString own = QAccessibleWidget::text(type);
    if (!own.isEmpty())
        return own;
    switch (type) {
    case QAccessible::Name:
        // What a screen reader says on entering the grid, before the selected day.
        return QStringLiteral("Calendar, ") + monthShown();
    case QAccessible::Description:
        // The month on show, for the table as a whole; the cells carry the days.
        return monthShown();
    default:
        return own;
    }
}

int MonthGridAccessible::childCount() const {
    return kCellCount;
}

QAccessibleInterface* MonthGridAccessible::child(int index) const {
    if (index < 0 || index >= kCellCount)
        return nullptr;
    // Undoes childIndex: with seven columns, index 17 is column 3 (17 % 7), row 2 (17 / 7).
    return cell({index % kGridColumns, index / kGridColumns});
}

int MonthGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const MonthGridCellAccessible*>(child);
    // A cell of another grid has another parent, and one whose grid is gone has none; both give
    // -1.
    if (!cell || cell->parent() != this)
        return -1;
    return childIndex(cell->position());
}

QAccessibleInterface* MonthGridAccessible::childAt(int x, int y) const {
    const MonthGrid* grid = monthGrid();
    const QPoint local = grid->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            if (grid->cellRect(column, row).contains(local))
                return cell({column, row});
    return nullptr;
}

QAccessibleInterface* MonthGridAccessible::focusChild() const {
    if (!monthGrid()->hasFocus())
        return nullptr;
    return cell(monthGrid()->model().currentCell());
}

QAccessibleInterface* MonthGridAccessible::cell(GridCell cell) const {
    if (!isCellOfGrid(cell))
        return nullptr;
    // The array is mutable because the const lookups fill it. Registering hands the new cell to
    // Qt, and later calls find the same interface through its id.
    QAccessible::Id& id = cellIds_[std::size_t(childIndex(cell))];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(
            new MonthGridCellAccessible(monthGrid(), cell));
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface* MonthGridAccessible::caption() const {
    return nullptr;
}

QAccessibleInterface* MonthGridAccessible::summary() const {
    return nullptr;
}

QAccessibleInterface* MonthGridAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    // Table rows leave out the weekday header: table row 0 is grid row 1. Header cells are reached
    // as children or through a cell's columnHeaderCells.
    return cell({column, row + kFirstWeekRow});
}

int MonthGridAccessible::selectedCellCount() const {
    return 1; // the current cell, always a day cell
}

QList<QAccessibleInterface*> MonthGridAccessible::selectedCells() const {
    return {cell(monthGrid()->model().currentCell())};
}

QString MonthGridAccessible::columnDescription(int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    return monthGrid()->cellText(column, 0);
}

QString MonthGridAccessible::rowDescription(int) const {
    return {};
}

// One cell is selected at a time: never a whole row or column.
int MonthGridAccessible::selectedColumnCount() const {
    return 0;
}
int MonthGridAccessible::selectedRowCount() const {
    return 0;
}
int MonthGridAccessible::columnCount() const {
    return kGridColumns;
}
int MonthGridAccessible::rowCount() const {
    return kWeekRows;
}
QList<int> MonthGridAccessible::selectedColumns() const {
    return {};
}
QList<int> MonthGridAccessible::selectedRows() const {
    return {};
}
bool MonthGridAccessible::isColumnSelected(int) const {
    return false;
}
bool MonthGridAccessible::isRowSelected(int) const {
    return false;
}
bool MonthGridAccessible::selectRow(int) {
    return false;
}
bool MonthGridAccessible::selectColumn(int) {
    return false;
}
bool MonthGridAccessible::unselectRow(int) {
    return false;
}
bool MonthGridAccessible::unselectColumn(int) {
    return false;
}

void MonthGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // The cells stand for places, not days: they all stay, and gridChanged
    // announces their new names.
}

void MonthGridAccessible::send(QAccessible::Event type, int child) {
    // Cells have no QObject of their own, so the event is raised on the grid and the child index
    // tells which cell is meant.
    QAccessibleEvent event(monthGrid(), type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void MonthGridAccessible::gridChanged() {
    const MonthGridModel& model = monthGrid()->model();
    // These comparisons and the copy of current_ must come before rememberShown, which overwrites
    // the old values.
    const bool newWeekdays = model.startOfWeek() != startOfWeek_;
    const bool relaid = newWeekdays || model.year() != year_ || model.month() != month_;
    const GridCell previous = current_;
    // Made by this very announcement: what the grid showed before is unknown, so
    // the current cell is told again.
    const bool fresh = !announced_;
    announced_ = true;
    // Must precede the sending, since sendSelection takes the new cell from current_. Moving from
    // cell (2, 3) to (3, 3) in one month sends only a selection, with (2, 3) as previous.
    rememberShown(model);
    if (relaid)
        sendRelayout(newWeekdays);
    if (relaid || fresh || previous != current_)
        sendSelection(previous);
}

void MonthGridAccessible::rememberShown(const MonthGridModel& model) {
    year_ = model.year();
    month_ = model.month();
    startOfWeek_ = model.startOfWeek();
    current_ = model.currentCell();
}

void MonthGridAccessible::sendRelayout(bool newWeekdays) {
    QAccessibleTableModelChangeEvent reset(monthGrid(),
                                           QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    QAccessibleEvent description(monthGrid(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    // Children 0 to 6 are the weekday headers, whose names change only with the start of the week.
    // A plain month change therefore starts at 7 and renames children 7 to 48.
    for (int index = newWeekdays ? 0 : kGridColumns; index < kCellCount; ++index)
        send(QAccessible::NameChanged, index);
    QAccessibleEvent name(monthGrid(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

void MonthGridAccessible::sendSelection(GridCell previous) {
    QAccessible::State changed;
    // These flags say which states changed, not their new values; a client reads those from the
    // cell's state(). So one set serves both the cell left and the cell entered.
    changed.selected = true;
    changed.focused = monthGrid()->hasFocus();
    if (previous != current_) {
        sendStateChange(previous, changed);
        // The state change above carries only the focus over to the platform;
        // this takes the old cell's selection away.
        send(QAccessible::SelectionRemove, childIndex(previous));
    }
    sendStateChange(current_, changed);
    send(QAccessible::Selection, childIndex(current_));
    if (monthGrid()->hasFocus())
        send(QAccessible::Focus, childIndex(current_));
}

void MonthGridAccessible::sendStateChange(GridCell cell, QAccessible::State changed) {
    QAccessibleStateChangeEvent state(monthGrid(), changed);
    state.setChild(childIndex(cell));
    QAccessible::updateAccessibility(&state);
}

void MonthGridAccessible::sendCurrentCellFocus() {
    // Reads the model rather than current_, which can lag behind: changes made while accessibility
    // was inactive were never recorded.
    send(QAccessible::Focus, childIndex(monthGrid()->model().currentCell()));
}

} // namespace velorin
