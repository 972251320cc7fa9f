/*
 * Keeps one date and derives the layout from it: relayout recomputes the leading blanks and the
 * highlighted cell whenever the date or the first weekday changes. Date edits form the new value
 * first, then pass through commit, which stores it, lays out the month and tells the change
 * listener. Key presses run the other way: a target cell is selected, then its day is fed back
 * through setDay.
 */
#include "month/month_grid_model.h"

#include "month/relayout_scope.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <utility>

namespace velorin {

YearMonth stepMonth(YearMonth from, int months) {
    namespace chr = std::chrono;
    assert(from.month >= 1 && from.month <= 12);
    // year_month arithmetic floors, so December + 1 is January of the next year.
    const chr::year_month to =
        chr::year{from.year} / chr::month{unsigned(from.month)} + chr::months{months};
    return {int(to.year()), int(unsigned(to.month()))};
}

int clampDayToMonth(int day, YearMonth target) {
    assert(day >= 1);
    return std::min(day, daysInMonth(target.year, target.month));
}

MonthGridModel::MonthGridModel(Clock today) : today_(std::move(today)) {
    // The clock must already be stored here; no listener can be set yet, so this layout notifies
    // nobody.
    date_ = today_();
    relayout();
}

void MonthGridModel::setOnChange(Listener listener) {
    onChange_ = std::move(listener);
}

void MonthGridModel::setOnRepaint(Listener listener) {
    onRepaint_ = std::move(listener);
}

int MonthGridModel::year() const {
    return decodeDate(date_).year;
}
int MonthGridModel::month() const {
    return decodeDate(date_).month;
}
int MonthGridModel::day() const {
    return decodeDate(date_).day;
}

int MonthGridModel::daysInShownMonth() const {
    const DateParts parts = decodeDate(date_);
    return daysInMonth(parts.year, parts.month);
}

void MonthGridModel::setYear(int year) {
    setPart(Part::Year, year);
}
void MonthGridModel::setMonth(int month) {
    setPart(Part::Month, month);
}
void MonthGridModel::setDay(int day) {
    setPart(Part::Day, day);
}

void MonthGridModel::setPart(Part part, int value) {
    if (value < 1)
        return;
    const DateParts parts = decodeDate(date_);
    // The day is checked against the month shown now; a year has no upper check here and is left
    // to encodeDate.
    if ((part == Part::Month && value > 12) ||
        (part == Part::Day && value > daysInMonth(parts.year, parts.month)))
        return;
    int year = parts.year;
    int month = parts.month;
    int day = parts.day;
    // Aliases the one local being edited, so the other two parts reach encodeDate unchanged.
    int& slot = part == Part::Year ? year : part == Part::Month ? month : day;
    if (slot == value)
        return;
    slot = value;
    const DateValue date = encodeDate(year, month, day); // throws before anything changed
    // Cleared before commit so that listeners already see the new flag.
    useCurrentDate_ = false;
    commit(date);
}

void MonthGridModel::yearBack() {
    stepYear(-1);
}
void MonthGridModel::yearForward() {
    stepYear(+1);
}

void MonthGridModel::stepYear(int years) {
    const DateParts parts = decodeDate(date_);
    // 29 February exists only in leap years, never in 9999, so this first change
    // never precedes a year step that fails.
    if (isLeapYear(parts.year) && parts.month == 2 && parts.day == 29)
        setDay(28);
    setYear(parts.year + years); // year 0 is below 1: ignored
}

void MonthGridModel::monthBack() {
    stepMonthBy(-1);
}
void MonthGridModel::monthForward() {
    stepMonthBy(+1);
}

void MonthGridModel::stepMonthBy(int months) {
    const DateParts parts = decodeDate(date_);
    const YearMonth target = stepMonth({parts.year, parts.month}, months);
    // The range first: the month table knows no month outside years 1..9999.
    if (target.year < 1 || target.year > 9999)
        throw ConvertError(kDateEncodeError);
    // 31 January 2023 plus one month gives 28 February 2023. The argument is evaluated before
    // commit runs, so a failed encode leaves the model untouched.
    commit(encodeDate(target.year, target.month, clampDayToMonth(parts.day, target)));
}

void MonthGridModel::setStartOfWeek(int weekday) {
    assert(weekday >= 0 && weekday <= 6);
    if (weekday == startOfWeek_)
        return;
    startOfWeek_ = weekday;
    // The date stays; its highlight moves to the column the same weekday now has.
    relayout();
}

void MonthGridModel::setUseCurrentDate(bool use) {
    if (use == useCurrentDate_)
        return;
    if (use) {
        const DateValue today = today_(); // may throw: nothing changed yet
        useCurrentDate_ = true;
        date_ = today;
        relayout();
    } else {
        // Switching off keeps the date as it is.
        useCurrentDate_ = false;
    }
}

void MonthGridModel::commit(DateValue date) {
    date_ = date;
    // Layout comes before the change listener, which may then read cells of the new month.
    relayout();
    notify(onChange_);
}

void MonthGridModel::relayout() {
    // While the flag is held, trySelectCell ignores readOnly_ and leaves the repaint notice to the
    // single one below.
    const RelayoutScope scope(inRelayout_);
    const DateParts parts = decodeDate(date_);
    const int firstWeekday = dayOfWeekIndex(encodeDate(parts.year, parts.month, 1));
    // Adding 7 keeps the remainder non-negative: a month starting on Sunday (0) with weeks from
    // Monday (1) gives 6 blanks. It must be set before cellForDay, which reads it.
    leadingBlanks_ = (firstWeekday - startOfWeek_ + 7) % 7; // [0, 6]
    const GridCell cell = cellForDay(parts.day);
    const bool selected = trySelectCell(cell);
    assert(selected);
    (void)selected;
    notify(onRepaint_);
}

int MonthGridModel::dayForCell(int column, int row) const {
    assert(column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows);
    if (row < kFirstWeekRow)
        return 0;
    // With 6 blanks, (0, 1) gives -5, a blank; with none, (6, 6) gives 42, past any month's end.
    const int day = 7 * (row - 1) + column + 1 - leadingBlanks_; // [-5, 42]
    return day >= 1 && day <= daysInShownMonth() ? day : 0;
}

GridCell MonthGridModel::cellForDay(int day) const {
    assert(day >= 1 && day <= daysInShownMonth());
    // Day 31 after 6 blanks gives k = 36, so column 1, row 6: six week rows always suffice.
    const int k = day - 1 + leadingBlanks_; // [0, 36]
    return {k % 7, k / 7 + kFirstWeekRow};
}

bool MonthGridModel::isDayCell(GridCell cell) const {
    // The bounds are tested first because dayForCell asserts them.
    return cell.column >= 0 && cell.column < kGridColumns && cell.row >= kFirstWeekRow &&
           cell.row <= kLastWeekRow && dayForCell(cell.column, cell.row) != 0;
}

bool MonthGridModel::trySelectCell(GridCell cell) {
    // Selecting the current cell again succeeds even when read-only, and repaints nothing.
    if (cell == current_)
        return true;
    if (!isDayCell(cell) || (readOnly_ && !inRelayout_))
        return false;
    current_ = cell;
    if (!inRelayout_)
        notify(onRepaint_);
    return true;
}

void MonthGridModel::chooseCurrentCell() {
    const int day = dayForCell(current_.column, current_.row);
    assert(day >= 1 && day <= daysInShownMonth());
    // The layout that follows a change lands on this same cell, since month and blanks are
    // unchanged.
    setDay(day); // a day of the shown month: the encode cannot fail
}

GridCell MonthGridModel::clampedStep(GridCell from, int columns, int rows) {
    return {std::clamp(from.column + columns, 0, kGridColumns - 1),
            std::clamp(from.row + rows, kFirstWeekRow, kLastWeekRow)};
}

GridCell MonthGridModel::targetForKey(GridCell from, GridKey key, bool ctrl) {
    // From column 6, a step of -7 gives -1, which clamps to 0.
    constexpr int kFar = kGridRows; // far enough to reach any edge once clamped
    switch (key) {
    case GridKey::Left:
        return clampedStep(from, ctrl ? -kFar : -1, 0);
    case GridKey::Right:
        return clampedStep(from, ctrl ? kFar : 1, 0);
    case GridKey::Up:
        return ctrl ? from : clampedStep(from, 0, -1);
    case GridKey::Down:
        return ctrl ? from : clampedStep(from, 0, 1);
    case GridKey::Home:
        return clampedStep(from, -kFar, ctrl ? -kFar : 0);
    case GridKey::End:
        return clampedStep(from, kFar, ctrl ? kFar : 0);
    case GridKey::PageUp:
        return clampedStep(from, 0, -kFar);
    case GridKey::PageDown:
        return clampedStep(from, 0, kFar);
    }
    return from;
}

void MonthGridModel::pressKey(GridKey key, bool ctrl) {
    const GridCell target = targetForKey(current_, key, ctrl);
    if (target == current_)
        return;
    trySelectCell(target); // a blank cell refuses; the step below then changes nothing
    chooseCurrentCell();
}

void MonthGridModel::notify(const Listener& listener) const {
    // Calling an empty std::function would throw, so an unset listener is skipped.
    if (listener)
        listener();
}

} // namespace velorin
