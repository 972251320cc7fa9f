#include "month/month_grid_accessible.h"

#include "month/month_grid.h"
#include "month/month_grid_cell_accessible.h"

#include <QLocale>
#include <QTimer>

namespace velorin {
namespace {

QAccessibleInterface* GridInterfaceFactory(const QString& className, QObject* object) {
    if (object && className == QLatin1String(MonthGrid::staticMetaObject.className()))
        return new MonthGridAccessible(static_cast<MonthGrid*>(object));
    return nullptr;
}

// The grid's interface while a screen reader listens; none otherwise, when Qt
// would drop every event anyway.
MonthGridAccessible* ListenedInterface(MonthGrid& grid) {
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<MonthGridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
}

bool IsCellOfGrid(GridCell cell) {
    return cell.column >= 0 && cell.column < kGridColumns && cell.row >= 0 && cell.row < kGridRows;
}

} // namespace

// Qt keeps a factory once however often it is installed.
void InstallMonthGridAccessibility() { QAccessible::installFactory(&GridInterfaceFactory); }

void AnnounceGridChange(MonthGrid& grid) {
    if (MonthGridAccessible* table = ListenedInterface(grid))
        table->GridChanged();
}

void AnnounceGridFocus(MonthGrid& grid) {
    if (!QAccessible::isActive())
        return;
    // The widget's own focus event follows this focus-in handler; the cell's
    // focus goes after it, or a screen reader would stop at the table.
    QTimer::singleShot(0, &grid, [&grid] {
        if (!grid.hasFocus())
            return;
        if (MonthGridAccessible* table = ListenedInterface(grid))
            table->SendCurrentCellFocus();
    });
}

MonthGridAccessible::MonthGridAccessible(MonthGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {
    RememberShown(grid->Model());
}

MonthGridAccessible::~MonthGridAccessible() {
    for (QAccessible::Id id : cellIds_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

MonthGrid* MonthGridAccessible::Grid() const {
    return static_cast<MonthGrid*>(widget());
}

void* MonthGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString MonthGridAccessible::MonthShown() const {
    const MonthGridModel& model = Grid()->Model();
    return QLocale::system().standaloneMonthName(model.Month(), QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(model.Year());
}

QString MonthGridAccessible::text(QAccessible::Text type) const {
    const QString own = QAccessibleWidget::text(type);
    if (!own.isEmpty())
        return own;
    switch (type) {
    case QAccessible::Name:
        // What a screen reader says on entering the grid, before the selected day.
        return QStringLiteral("Calendar, ") + MonthShown();
    case QAccessible::Description:
        // The month on show, for the table as a whole; the cells carry the days.
        return MonthShown();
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
    return Cell({index % kGridColumns, index / kGridColumns});
}

int MonthGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const MonthGridCellAccessible*>(child);
    if (!cell || cell->parent() != this)
        return -1;
    return ChildIndex(cell->Position());
}

QAccessibleInterface* MonthGridAccessible::childAt(int x, int y) const {
    const MonthGrid* grid = Grid();
    const QPoint local = grid->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            if (grid->CellRect(column, row).contains(local))
                return Cell({column, row});
    return nullptr;
}

QAccessibleInterface* MonthGridAccessible::focusChild() const {
    if (!Grid()->hasFocus())
        return nullptr;
    return Cell(Grid()->Model().CurrentCell());
}

QAccessibleInterface* MonthGridAccessible::Cell(GridCell cell) const {
    if (!IsCellOfGrid(cell))
        return nullptr;
    QAccessible::Id& id = cellIds_[std::size_t(ChildIndex(cell))];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new MonthGridCellAccessible(Grid(), cell));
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
    return Cell({column, row + kFirstWeekRow});
}

int MonthGridAccessible::selectedCellCount() const {
    return 1; // the current cell, always a day cell
}

QList<QAccessibleInterface*> MonthGridAccessible::selectedCells() const {
    return {Cell(Grid()->Model().CurrentCell())};
}

QString MonthGridAccessible::columnDescription(int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    return Grid()->CellText(column, 0);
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
    // The cells stand for places, not days: they all stay, and GridChanged
    // announces their new names.
}

void MonthGridAccessible::Send(QAccessible::Event type, int child) {
    QAccessibleEvent event(Grid(), type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void MonthGridAccessible::GridChanged() {
    const MonthGridModel& model = Grid()->Model();
    const bool newWeekdays = model.StartOfWeek() != startOfWeek_;
    const bool relaid = newWeekdays || model.Year() != year_ || model.Month() != month_;
    const GridCell previous = current_;
    // Made by this very announcement: what the grid showed before is unknown, so
    // the current cell is told again.
    const bool fresh = !announced_;
    announced_ = true;
    RememberShown(model);
    if (relaid)
        SendRelayout(newWeekdays);
    if (relaid || fresh || previous != current_)
        SendSelection(previous);
}

void MonthGridAccessible::RememberShown(const MonthGridModel& model) {
    year_ = model.Year();
    month_ = model.Month();
    startOfWeek_ = model.StartOfWeek();
    current_ = model.CurrentCell();
}

void MonthGridAccessible::SendRelayout(bool newWeekdays) {
    QAccessibleTableModelChangeEvent reset(Grid(), QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    QAccessibleEvent description(Grid(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    for (int index = newWeekdays ? 0 : kGridColumns; index < kCellCount; ++index)
        Send(QAccessible::NameChanged, index);
    QAccessibleEvent name(Grid(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

void MonthGridAccessible::SendSelection(GridCell previous) {
    QAccessible::State changed;
    changed.selected = true;
    changed.focused = Grid()->hasFocus();
    if (previous != current_) {
        SendStateChange(previous, changed);
        // The state change above carries only the focus over to the platform;
        // this takes the old cell's selection away.
        Send(QAccessible::SelectionRemove, ChildIndex(previous));
    }
    SendStateChange(current_, changed);
    Send(QAccessible::Selection, ChildIndex(current_));
    if (Grid()->hasFocus())
        Send(QAccessible::Focus, ChildIndex(current_));
}

void MonthGridAccessible::SendStateChange(GridCell cell, QAccessible::State changed) {
    QAccessibleStateChangeEvent state(Grid(), changed);
    state.setChild(ChildIndex(cell));
    QAccessible::updateAccessibility(&state);
}

void MonthGridAccessible::SendCurrentCellFocus() {
    Send(QAccessible::Focus, ChildIndex(Grid()->Model().CurrentCell()));
}

} // namespace velorin
