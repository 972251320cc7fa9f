// The month grid as assistive technology sees it: a table named with the month on
// show, of six week rows and seven columns under column headers, the weekday
// names. A day cell is named with its full date in the long date format, a blank
// cell has no name, and the current cell is the one selected cell, focused while
// the grid has the focus.
//
// Children follow the grid: grid cell (column, row), row 0 the header, is child
// row * 7 + column, so the seven header cells come first; week row r (1..6) is
// table row r - 1.
//
// A screen reader reads a table's whole row whenever the focus moves to a cell of
// another row (Orca does so in every table outside a document), which for this
// grid is a whole week at every Up, Down, PgUp or PgDn. A week is no record: the
// user wants the date, and the date names its week. So a cell tells no row of its
// own (rowIndex -1); the table still gives every cell by row and column.
//
// The cells are made when first asked for and kept for the grid's life, so an
// assistive tool may hold on to them: a cell's name follows the month on show,
// and a change of it is announced (NameChanged), not made by new cells.
#pragma once

#include "month/month_grid_model.h"

#include <QAccessibleWidget>

#include <array>

namespace velorin {

class MonthGrid;

// Puts the grid's interface factory in place; the first call does, later calls
// do nothing. The grid's constructor calls it.
void installMonthGridAccessibility();

// Hooks for the grid. Each does nothing while accessibility is off (no screen
// reader asked), so a program without one pays a check.
//
// After a relayout or a move of the current cell: a new month or start of week is
// a model reset with the cells' new names; a new current cell (or the same cell
// in a new month) is a selection, and a focus while the grid has the focus.
void announceGridChange(MonthGrid& grid);
// After the grid gains the focus: the focus goes on to the current cell, once the
// focus event of the grid itself has gone out.
void announceGridFocus(MonthGrid& grid);

class MonthGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit MonthGridAccessible(MonthGrid* grid);
    ~MonthGridAccessible() override;

    static constexpr int kCellCount = kGridColumns * kGridRows;
    static constexpr int kWeekRows = kGridRows - 1;
    // The child index of grid cell (column, row), row 0 the header.
    static int childIndex(GridCell cell) { return cell.row * kGridColumns + cell.column; }

    MonthGrid* monthGrid() const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Sends the events for what changed since the last call (or since this
    // interface was made); see announceGridChange.
    void gridChanged();
    void sendCurrentCellFocus();

private:
    // The month on show and its year, "August 2026".
    QString monthShown() const;
    QAccessibleInterface* cell(GridCell cell) const;
    void send(QAccessible::Event type, int child);
    // Takes what the grid shows now as what was last announced.
    void rememberShown(const MonthGridModel& model);
    // A new month or start of week: a model reset, the table's new name and description,
    // the new names of the week-row cells, of the header cells too for new weekdays.
    void sendRelayout(bool newWeekdays);
    // The selection, and the focus while the grid has it, on the current cell,
    // taken from `previous` where that differs.
    void sendSelection(GridCell previous);
    void sendStateChange(GridCell cell, QAccessible::State changed);

    // Cells made so far, by child index; 0 where none yet.
    mutable std::array<QAccessible::Id, kCellCount> cellIds_{};
    // What the grid showed at the last announcement.
    int year_ = 0;
    int month_ = 0;
    int startOfWeek_ = 0;
    GridCell current_{0, kFirstWeekRow};
    bool announced_ = false;
};

} // namespace velorin
