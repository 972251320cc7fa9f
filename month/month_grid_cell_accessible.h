// One cell of the month grid as assistive technology sees it; the table it
// belongs to is MonthGridAccessible, which makes the cells.
#pragma once

#include "month/month_grid_model.h"

#include <QAccessibleInterface>
#include <QPointer>

namespace velorin {

class MonthGrid;

// One cell of the grid: a header cell (role ColumnHeader, named with the weekday's
// short name) or a week-row cell (role Cell, named with its full date, unnamed when
// blank, its column's header cell as its header). Either tells its column and no
// row (-1). A day cell can be pressed, which chooses that day as a click does.
class MonthGridCellAccessible : public QAccessibleInterface,
                                public QAccessibleTableCellInterface,
                                public QAccessibleActionInterface {
public:
    MonthGridCellAccessible(MonthGrid* grid, GridCell cell);

    GridCell position() const { return cell_; }

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    bool isHeader() const { return cell_.row == 0; }
    // The day the cell shows, 0 for a header or blank cell.
    int dayNumber() const;

    QPointer<MonthGrid> grid_;
    GridCell cell_;
};

} // namespace velorin
