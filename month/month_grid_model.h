// The month grid without a screen: the selected date, the layout of its month in
// seven weekday columns under a header row, the current cell, and the rules by
// which the date moves. No Qt and no painting; the widget turns input into calls
// here and paints what this says.
//
// Cells are addressed (column, row): column 0..6 from the left, row 0 the header,
// rows 1..6 the week rows. Example, August 2015 with startOfWeek 0: 1 August is a
// Saturday, so there are six leading blanks, day 1 is (6, 1) and day 31 is (1, 6).
#pragma once

#include "month/date_core.h"

#include <functional>

namespace velorin {

inline constexpr int kGridColumns = 7;
inline constexpr int kGridRows = 7; // header row included
inline constexpr int kFirstWeekRow = 1;
inline constexpr int kLastWeekRow = 6;

struct GridCell {
    int column; // 0..6
    int row;    // 0 = header, 1..6 = week rows
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct YearMonth {
    int year;
    int month; // 1..12
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// The month `months` months after `from` (before it when negative). The year may
// leave 1..9999; callers check the range before forming a date.
YearMonth stepMonth(YearMonth from, int months);
// The 31st rule: `day` where the month has it, else the month's last day.
// Precondition: day >= 1, target.month 1..12.
int clampDayToMonth(int day, YearMonth target);

// The keys the grid answers; the key table is targetForKey.
enum class GridKey { Left, Right, Up, Down, Home, End, PageUp, PageDown };

class MonthGridModel {
public:
    using Clock = std::function<DateValue()>;
    using Listener = std::function<void()>;

    // Starts on today's date from `today`, useCurrentDate true, startOfWeek 0,
    // ReadOnly false, laid out; notifies nobody. `today` is read again only when
    // useCurrentDate is switched on.
    explicit MonthGridModel(Clock today);

    // Runs after every change of the date, once, after the relayout; never for an
    // operation that changes nothing or fails.
    void setOnChange(Listener listener);
    // Runs whenever what the grid shows changes: relayout, current cell.
    void setOnRepaint(Listener listener);

    DateValue selectedDate() const { return date_; }
    // Decoded parts of selectedDate; month and day start at 1.
    int year() const;
    int month() const;
    int day() const;

    // The part setter. In order: a value below 1, a month above 12, a day beyond the
    // shown month and the present value are ignored; a date that cannot be formed
    // (year above 9999, 29 February into a common year, a month shorter than the
    // day) throws ConvertError and changes nothing; otherwise the date changes,
    // useCurrentDate turns false, the month is laid out and changed() runs once.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

    // One year back or forward through the part setter. 29 February first becomes
    // 28 February (a change of its own), so it ends on 28 February of the year
    // reached with two changes. yearBack in year 1 changes nothing; yearForward in
    // 9999 throws ConvertError and changes nothing.
    void yearBack();
    void yearForward();
    // One month back or forward, keeping the day or clamping it to the shorter
    // month; one change; useCurrentDate keeps its value. Before January of year 1
    // or after December 9999 throws ConvertError and changes nothing.
    void monthBack();
    void monthForward();

    // Weekday index 0 (Sunday)..6 shown in column 0. A new value relays out; no changed().
    int startOfWeek() const { return startOfWeek_; }
    void setStartOfWeek(int weekday);
    // True while the date is still the one read from the clock. Switching it on
    // takes today's date and relays out; no changed() either way.
    bool useCurrentDate() const { return useCurrentDate_; }
    void setUseCurrentDate(bool use);
    // While true the user cannot select cells.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Blank cells before day 1 in week row 1, 0..6.
    int leadingBlanks() const { return leadingBlanks_; }
    int daysInShownMonth() const;
    // The highlighted cell; always a day cell of a week row.
    GridCell currentCell() const { return current_; }

    // The day shown in a cell, 0 for the header row and for blank cells.
    // Precondition: column 0..6, row 0..6.
    int dayForCell(int column, int row) const;
    // The cell that shows `day`; the inverse of dayForCell.
    // Precondition: day 1..daysInShownMonth().
    GridCell cellForDay(int day) const;
    // True when `cell` is inside the week rows and shows a day.
    bool isDayCell(GridCell cell) const;

    // Makes `cell` the current cell if it may be: a day cell, and ReadOnly false.
    // Returns whether `cell` is the current cell afterwards. The date stays.
    bool trySelectCell(GridCell cell);
    // The cell-chosen step: the current cell's day becomes Day through the part
    // setter (no change when it is the present day). Cannot fail: the current cell
    // always shows a day of the shown month.
    void chooseCurrentCell();

    // The key table: where `key` (with Ctrl or not) leads from `from`, clamped to
    // columns 0..6 and week rows 1..6. Ctrl+Up and Ctrl+Down lead nowhere (`from`).
    static GridCell targetForKey(GridCell from, GridKey key, bool ctrl);
    // The cell `columns`, `rows` away from `from`, clamped to the week rows.
    static GridCell clampedStep(GridCell from, int columns, int rows);
    // A key press: if the target is another cell, try to select it, then run the
    // cell-chosen step. Cannot fail.
    void pressKey(GridKey key, bool ctrl);

private:
    enum class Part { Year, Month, Day };
    void setPart(Part part, int value);
    void stepYear(int years);
    void stepMonthBy(int months);
    // Takes the new date (already valid) and relays out.
    void commit(DateValue date);
    void relayout();
    void notify(const Listener& listener) const;

    Clock today_;
    Listener onChange_;
    Listener onRepaint_;
    DateValue date_ = 0;
    int startOfWeek_ = 0;
    bool useCurrentDate_ = true;
    bool readOnly_ = false;
    bool inRelayout_ = false;
    int leadingBlanks_ = 0;
    GridCell current_{0, kFirstWeekRow};
};

} // namespace velorin
