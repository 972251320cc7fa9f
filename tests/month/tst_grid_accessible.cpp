// The month grid as a screen reader reads it, through QAccessible on the real
// widget offscreen: the table, its headers, the cells' names against QDate and
// QLocale, the selected cell, and the events a change of day, month or focus
// sends, caught by an update handler.
#include "month/qdate_conversion.h"
#include "platform/host.h"
#include "month/month_grid.h"
#include "month/month_grid_accessible.h"

#include "tests/support/english_date.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace velorin;
using velorin::testing::englishLongDate;

namespace {

struct Captured {
    QAccessible::Event type;
    QObject* object;
    int child;
    QAccessible::State changed; // StateChanged only
};

std::vector<Captured>& events() {
    static std::vector<Captured> events;
    return events;
}

void capture(QAccessibleEvent* event) {
    Captured captured{event->type(), event->object(), event->child(), {}};
    if (event->type() == QAccessible::StateChanged)
        captured.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    events().push_back(captured);
}

// The grid's events of one type; the window's other widgets send theirs too.
std::vector<Captured> eventsOf(QAccessible::Event type) {
    std::vector<Captured> found;
    for (const Captured& event : events())
        if (event.type == type && qobject_cast<MonthGrid*>(event.object))
            found.push_back(event);
    return found;
}

int gridEventCount() {
    return int(std::count_if(events().begin(), events().end(), [](const Captured& event) {
        return qobject_cast<MonthGrid*>(event.object);
    }));
}

// The child index of table cell (row, column), row 0 the header row.
int childOf(int row, int column) {
    return row * 7 + column;
}

// An active window with an edit box before the grid, the focus in the edit box;
// the grid starts on `today`.
struct Window {
    QWidget top;
    QLineEdit* before;
    MonthGrid* grid;

    explicit Window(const QDate& today, int startOfWeek = 0) {
        before = new QLineEdit(&top);
        grid = new MonthGrid(&top, [today] { return today; });
        grid->setStartOfWeek(startOfWeek);
        grid->setFixedSize(472, 274);
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(before);
        layout->addWidget(grid);
        top.show();
        top.activateWindow();
        if (!QTest::qWaitForWindowActive(&top))
            qWarning("the test window did not become active");
        before->setFocus();
    }

    QAccessibleInterface* Table() const { return QAccessible::queryAccessibleInterface(grid); }
    QAccessibleTableInterface* Cells() const { return Table()->tableInterface(); }
    // Grid cell (row, column), row 0 the header: child row * 7 + column.
    QAccessibleInterface* cell(int row, int column) const {
        return Table()->child(childOf(row, column));
    }
    // The table cell showing `day`, as (row, column).
    QPoint CellOfDay(int day) const {
        const GridCell cell = grid->model().cellForDay(day);
        return {cell.row, cell.column};
    }
};

} // namespace

class TestGridAccessible : public QObject {
    Q_OBJECT

private slots:
    // As when a screen reader is there; the handler takes the events Qt would send it.
    void initTestCase() {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        QAccessible::installUpdateHandler(&capture);
    }
    void init() { events().clear(); }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    // Six week rows under column headers; the children are the header cells, then
    // the week rows' cells, row by row.
    void isATableOfWeekRowsUnderHeaders() {
        Window window(QDate(2015, 8, 12));
        QAccessibleInterface* table = window.Table();
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        // Entering the grid, a screen reader says its name: the month on show.
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Calendar, August 2015"));
        QCOMPARE(table->text(QAccessible::Description), QStringLiteral("August 2015"));
        QCOMPARE(window.Cells()->rowCount(), 6);
        QCOMPARE(window.Cells()->columnCount(), 7);
        QCOMPARE(table->childCount(), 49);
        QCOMPARE(window.Cells()->cellAt(6, 0), nullptr);
        QCOMPARE(window.Cells()->cellAt(0, 7), nullptr);
        QCOMPARE(window.Cells()->cellAt(-1, 0), nullptr);
        for (int index = 0; index < table->childCount(); ++index)
            QCOMPARE(table->indexOfChild(table->child(index)), index);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                QAccessibleInterface* cell = window.cell(row, column);
                if (row > 0)
                    QCOMPARE(window.Cells()->cellAt(row - 1, column), cell);
                QCOMPARE(cell->role(), row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell);
                QCOMPARE(cell->parent(), table);
                // No row of its own, so that a screen reader reads the day, not the week.
                QCOMPARE(cell->tableCellInterface()->rowIndex(), -1);
                QCOMPARE(cell->tableCellInterface()->columnIndex(), column);
                QCOMPARE(cell->tableCellInterface()->table(), table);
            }
        }
    }

    void headersAreTheWeekdays_data() {
        QTest::addColumn<int>("startOfWeek");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Sunday first")
            << 0 << QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        QTest::newRow("Monday first")
            << 1 << QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        QTest::newRow("Saturday first")
            << 6 << QStringList{"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
    }
    void headersAreTheWeekdays() {
        QFETCH(int, startOfWeek);
        QFETCH(QStringList, names);
        Window window(QDate(2015, 8, 12), startOfWeek);
        for (int column = 0; column < 7; ++column) {
            QAccessibleInterface* header = window.Table()->child(column);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(header->text(QAccessible::Name), names[column]);
            QCOMPARE(window.Cells()->columnDescription(column), names[column]);
            QCOMPARE(header->state().selected, false);
            QCOMPARE(window.cell(0, column), header);
            for (int row = 0; row < 7; ++row) {
                const auto headers =
                    window.cell(row, column)->tableCellInterface()->columnHeaderCells();
                QCOMPARE(headers, QList<QAccessibleInterface*>{header});
            }
        }
    }

    // Each cell against QDate: the day in that place of the month, named with its
    // long date, or an empty cell that cannot be selected.
    void cellsAreNamedByTheirDate_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("startOfWeek");
        QTest::newRow("Feb 2015, no leading blank, two blank rows") << QDate(2015, 2, 14) << 0;
        QTest::newRow("Aug 2015, six leading blanks") << QDate(2015, 8, 31) << 0;
        QTest::newRow("Aug 2015, weeks from Monday") << QDate(2015, 8, 31) << 1;
        QTest::newRow("Feb 2000, leap") << QDate(2000, 2, 29) << 0;
        QTest::newRow("Feb 1900, common") << QDate(1900, 2, 1) << 0;
        QTest::newRow("Jan of year 1") << QDate(1, 1, 1) << 0;
        QTest::newRow("Dec 9999") << QDate(9999, 12, 31) << 0;
    }
    void cellsAreNamedByTheirDate() {
        QFETCH(QDate, today);
        QFETCH(int, startOfWeek);
        Window window(today, startOfWeek);
        const QDate first(today.year(), today.month(), 1);
        const int leading = (first.dayOfWeek() % 7 - startOfWeek + 7) % 7; // [0, 6]
        int named = 0;
        for (int row = 1; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                QAccessibleInterface* cell = window.cell(row, column);
                QCOMPARE(cell->role(), QAccessible::Cell);
                const QDate date = first.addDays(7 * (row - 1) + column - leading);
                const bool inMonth = date.month() == today.month() && date.year() == today.year();
                const QString where = QStringLiteral("row %1, column %2").arg(row).arg(column);
                QVERIFY2(cell->text(QAccessible::Name) ==
                             (inMonth ? englishLongDate(date) : QString()),
                         qPrintable(where + ": " + cell->text(QAccessible::Name)));
                QCOMPARE(cell->state().selectable, inMonth);
                QCOMPARE(cell->state().selected, date == today);
                QCOMPARE(cell->tableCellInterface()->isSelected(), date == today);
                named += inMonth;
            }
        }
        QCOMPARE(named, today.daysInMonth());
    }

    void selectedCellIsTheDayAndFocusedWithTheGrid() {
        Window window(QDate(2015, 8, 12));
        const QPoint place = window.CellOfDay(12);
        QAccessibleInterface* cell = window.cell(place.x(), place.y());
        QCOMPARE(window.Cells()->selectedCellCount(), 1);
        QCOMPARE(window.Cells()->selectedCells(), QList<QAccessibleInterface*>{cell});
        QCOMPARE(window.Cells()->selectedRowCount(), 0);
        QCOMPARE(window.Cells()->isRowSelected(place.x()), false);

        // The focus in the edit box: selected, not focused.
        QVERIFY(cell->state().selected);
        QVERIFY(!cell->state().focused);
        QCOMPARE(window.Table()->focusChild(), nullptr);

        window.grid->setFocus(Qt::TabFocusReason);
        QVERIFY(window.grid->hasFocus());
        QVERIFY(cell->state().focused);
        QCOMPARE(window.Table()->focusChild(), cell);
        QCOMPARE(cell->rect(), QRect(window.grid->mapToGlobal(
                                         window.grid->cellRect(place.y(), place.x()).topLeft()),
                                     window.grid->cellRect(place.y(), place.x()).size()));
    }

    // What a screen reader is told when a key moves the day: the new cell is
    // selected and focused; the old one loses both. A key onto a blank cell, or
    // that goes nowhere, tells nothing.
    void keyAnnouncesTheNewDay_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedDay"); // 0: nothing moves
        QTest::newRow("Right") << QDate(2015, 8, 12) << int(Qt::Key_Right) << 0 << 13;
        QTest::newRow("Up a week") << QDate(2015, 8, 12) << int(Qt::Key_Up) << 0 << 5;
        QTest::newRow("Ctrl+Right to the row's end")
            << QDate(2015, 8, 12) << int(Qt::Key_Right) << int(Qt::ControlModifier) << 15;
        QTest::newRow("PgDn to the last row")
            << QDate(2015, 8, 10) << int(Qt::Key_PageDown) << 0 << 31;
        QTest::newRow("Left onto a leading blank")
            << QDate(2015, 8, 1) << int(Qt::Key_Left) << 0 << 0;
        QTest::newRow("Down past the last day")
            << QDate(2015, 2, 28) << int(Qt::Key_Down) << 0 << 0;
        QTest::newRow("Ctrl+Up goes nowhere")
            << QDate(2015, 8, 12) << int(Qt::Key_Up) << int(Qt::ControlModifier) << 0;
    }
    void keyAnnouncesTheNewDay() {
        QFETCH(QDate, today);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expectedDay);
        Window window(today);
        QVERIFY(window.Table());
        window.grid->setFocus(Qt::TabFocusReason);
        QTest::qWait(1); // the focus's own announcement goes out first
        events().clear();
        QSignalSpy changes(window.grid, &MonthGrid::changed);
        const QPoint from = window.CellOfDay(today.day());

        QTest::keyClick(window.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        if (expectedDay == 0) {
            QCOMPARE(changes.count(), 0);
            QCOMPARE(gridEventCount(), 0);
            return;
        }
        QCOMPARE(changes.count(), 1);
        QCOMPARE(window.grid->day(), expectedDay);
        const QPoint to = window.CellOfDay(expectedDay);
        const int oldChild = childOf(from.x(), from.y());
        const int newChild = childOf(to.x(), to.y());
        const auto selections = eventsOf(QAccessible::Selection);
        const auto focuses = eventsOf(QAccessible::Focus);
        QCOMPARE(int(selections.size()), 1);
        QCOMPARE(selections[0].child, newChild);
        QCOMPARE(selections[0].object, window.grid);
        QCOMPARE(int(focuses.size()), 1);
        QCOMPARE(focuses[0].child, newChild);
        std::vector<int> stateChildren;
        for (const Captured& event : eventsOf(QAccessible::StateChanged)) {
            QVERIFY(event.changed.selected && event.changed.focused);
            stateChildren.push_back(event.child);
        }
        QCOMPARE(stateChildren, (std::vector<int>{oldChild, newChild}));
        // The old cell's selection is taken away in so many words: a state change
        // carries only the focus over to the platform.
        const auto removed = eventsOf(QAccessible::SelectionRemove);
        QCOMPARE(int(removed.size()), 1);
        QCOMPARE(removed[0].child, oldChild);
        QCOMPARE(int(eventsOf(QAccessible::NameChanged).size()), 0); // the same month
        QCOMPARE(int(eventsOf(QAccessible::TableModelChanged).size()), 0);
        QAccessibleInterface* now = window.Table()->child(newChild);
        QVERIFY(now->state().selected && now->state().focused);
        QVERIFY(!window.Table()->child(oldChild)->state().selected);
    }

    // A new month renames the day cells (the headers stay) and resets the table;
    // the selection follows, with no focus while the grid has none.
    void newMonthRenamesTheCells() {
        Window window(QDate(2015, 8, 31));
        QVERIFY(window.Table());
        window.grid->monthForward();
        QCOMPARE(window.grid->selectedDate(), fromQDate(QDate(2015, 9, 30)));

        QCOMPARE(int(eventsOf(QAccessible::TableModelChanged).size()), 1);
        std::vector<int> renamed;
        for (const Captured& event : eventsOf(QAccessible::NameChanged))
            renamed.push_back(event.child);
        // The day cells, then the table itself (child -1), named with the new month.
        std::vector<int> dayCells;
        for (int child = 7; child < 49; ++child)
            dayCells.push_back(child);
        dayCells.push_back(-1);
        QCOMPARE(renamed, dayCells);
        QCOMPARE(window.Table()->text(QAccessible::Name),
                 QStringLiteral("Calendar, September 2015"));
        QCOMPARE(int(eventsOf(QAccessible::DescriptionChanged).size()), 1);
        QCOMPARE(window.Table()->text(QAccessible::Description), QStringLiteral("September 2015"));
        const auto selections = eventsOf(QAccessible::Selection);
        QCOMPARE(int(selections.size()), 1);
        const QPoint to = window.CellOfDay(30);
        QCOMPARE(selections[0].child, childOf(to.x(), to.y()));
        QCOMPARE(int(eventsOf(QAccessible::Focus).size()), 0);
        QCOMPARE(window.Cells()->selectedCells()[0]->text(QAccessible::Name),
                 englishLongDate(QDate(2015, 9, 30)));

        events().clear();
        window.grid->setStartOfWeek(1);
        QCOMPARE(int(eventsOf(QAccessible::NameChanged).size()), 50); // the headers too
        QCOMPARE(window.Table()->child(0)->text(QAccessible::Name), QStringLiteral("Mon"));
    }

    // A failing move changes nothing, so it tells nothing.
    void failedMoveAnnouncesNothing() {
        Window window(QDate(9999, 12, 31));
        QVERIFY(window.Table());
        events().clear(); // the window's show
        QVERIFY_THROWS_EXCEPTION(ConvertError, window.grid->monthForward());
        QVERIFY_THROWS_EXCEPTION(ConvertError, window.grid->yearForward());
        QCOMPARE(gridEventCount(), 0);
    }

    // Tab into the grid: the focus goes on to the current cell after the grid's
    // own, which would otherwise leave a screen reader on the table.
    void focusGoesOnToTheCurrentCell() {
        Window window(QDate(2015, 8, 12));
        QVERIFY(window.Table());
        events().clear();
        QTest::keyClick(window.before, Qt::Key_Tab);
        QVERIFY(window.grid->hasFocus());
        const QPoint place = window.CellOfDay(12);
        const auto gridFocuses = [&] {
            std::vector<int> children;
            for (const Captured& event : eventsOf(QAccessible::Focus))
                if (event.object == window.grid)
                    children.push_back(event.child);
            return children;
        };
        QTRY_COMPARE(gridFocuses(), (std::vector<int>{-1, childOf(place.x(), place.y())}));
    }

    // A screen reader's pointer (hit test) finds the cell under it.
    void childAtFindsTheCell_data() {
        QTest::addColumn<QPoint>("gridCell"); // column, row; row 0 the header
        QTest::newRow("header") << QPoint(3, 0);
        QTest::newRow("first week cell") << QPoint(0, 1);
        QTest::newRow("last week cell") << QPoint(6, 6);
    }
    void childAtFindsTheCell() {
        QFETCH(QPoint, gridCell);
        Window window(QDate(2015, 8, 12));
        const QPoint centre =
            window.grid->mapToGlobal(window.grid->cellRect(gridCell.x(), gridCell.y()).center());
        QAccessibleInterface* hit = window.Table()->childAt(centre.x(), centre.y());
        QCOMPARE(hit, window.Table()->child(gridCell.y() * 7 + gridCell.x()));
        QCOMPARE(hit->rect().center(), centre);
        const QPoint outside = window.grid->mapToGlobal(QPoint(-5, -5));
        QCOMPARE(window.Table()->childAt(outside.x(), outside.y()), nullptr);
    }

    // Pressing a day cell (its action) chooses that day as a click does.
    void pressActionChoosesTheDay() {
        Window window(QDate(2015, 8, 12));
        QSignalSpy changes(window.grid, &MonthGrid::changed);
        const QPoint place = window.CellOfDay(20);
        QAccessibleActionInterface* action = window.cell(place.x(), place.y())->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.grid->selectedDate(), fromQDate(QDate(2015, 8, 20)));
        QCOMPARE(changes.count(), 1);
        action->doAction(QAccessibleActionInterface::pressAction()); // the present day
        QCOMPARE(changes.count(), 1);
        QAccessibleActionInterface* blank = window.cell(1, 0)->actionInterface();
        QCOMPARE(blank->actionNames(), QStringList{});
        blank->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(changes.count(), 1);
    }

    // The cells live as long as their grid and go with it.
    void cellsGoWithTheGrid() {
        auto window = std::make_unique<Window>(QDate(2015, 8, 12));
        const QAccessible::Id cell = QAccessible::uniqueId(window->cell(2, 3));
        const QAccessible::Id header = QAccessible::uniqueId(window->Table()->child(0));
        QCOMPARE(QAccessible::uniqueId(window->cell(2, 3)), cell); // kept, not made anew
        window.reset();
        QCOMPARE(QAccessible::accessibleInterface(cell), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(header), nullptr);
    }
};

QTEST_MAIN(TestGridAccessible)
#include "tst_grid_accessible.moc"
