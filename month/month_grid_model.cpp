#include "month/month_grid_model.h"

#include "month/relayout_scope.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <utility>

namespace velorin {

YearMonth StepMonth(YearMonth from, int months) {
    namespace chr = std::chrono;
    assert(from.month >= 1 && from.month <= 12);
    // year_month arithmetic floors, so December + 1 is January of the next year.
    const chr::year_month to =
        chr::year{from.year} / chr::month{unsigned(from.month)} + chr::months{months};
    return {int(to.year()), int(unsigned(to.month()))};
}

int ClampDayToMonth(int day, YearMonth target) {
    assert(day >= 1);
    return std::min(day, DaysInMonth(target.year, target.month));
}

MonthGridModel::MonthGridModel(Clock today) : today_(std::move(today)) {
    date_ = today_();
    Relayout();
}

void MonthGridModel::SetOnChange(Listener listener) {
    onChange_ = std::move(listener);
}

void MonthGridModel::SetOnRepaint(Listener listener) {
    onRepaint_ = std::move(listener);
}

int MonthGridModel::Year() const {
    return DecodeDate(date_).year;
}
int MonthGridModel::Month() const {
    return DecodeDate(date_).month;
}
int MonthGridModel::Day() const {
    return DecodeDate(date_).day;
}

int MonthGridModel::DaysInShownMonth() const {
    const DateParts parts = DecodeDate(date_);
    return DaysInMonth(parts.year, parts.month);
}

void MonthGridModel::SetYear(int year) {
    SetPart(Part::Year, year);
}
void MonthGridModel::SetMonth(int month) {
    SetPart(Part::Month, month);
}
void MonthGridModel::SetDay(int day) {
    SetPart(Part::Day, day);
}

void MonthGridModel::SetPart(Part part, int value) {
    if (value < 1)
        return;
    const DateParts parts = DecodeDate(date_);
    if ((part == Part::Month && value > 12) ||
        (part == Part::Day && value > DaysInMonth(parts.year, parts.month)))
        return;
    int year = parts.year;
    int month = parts.month;
    int day = parts.day;
    int& slot = part == Part::Year ? year : part == Part::Month ? month : day;
    if (slot == value)
        return;
    slot = value;
    const DateValue date = EncodeDate(year, month, day); // throws before anything changed
    useCurrentDate_ = false;
    Commit(date);
}

void MonthGridModel::YearBack() {
    StepYear(-1);
}
void MonthGridModel::YearForward() {
    StepYear(+1);
}

void MonthGridModel::StepYear(int years) {
    const DateParts parts = DecodeDate(date_);
    // 29 February exists only in leap years, never in 9999, so this first change
    // never precedes a year step that fails.
    if (IsLeapYear(parts.year) && parts.month == 2 && parts.day == 29)
        SetDay(28);
    SetYear(parts.year + years); // year 0 is below 1: ignored
}

void MonthGridModel::MonthBack() {
    StepMonthBy(-1);
}
void MonthGridModel::MonthForward() {
    StepMonthBy(+1);
}

void MonthGridModel::StepMonthBy(int months) {
    const DateParts parts = DecodeDate(date_);
    const YearMonth target = StepMonth({parts.year, parts.month}, months);
    // The range first: the month table knows no month outside years 1..9999.
    if (target.year < 1 || target.year > 9999)
        throw ConvertError(kDateEncodeError);
    Commit(EncodeDate(target.year, target.month, ClampDayToMonth(parts.day, target)));
}

void MonthGridModel::SetStartOfWeek(int weekday) {
    assert(weekday >= 0 && weekday <= 6);
    if (weekday == startOfWeek_)
        return;
    startOfWeek_ = weekday;
    Relayout();
}

void MonthGridModel::SetUseCurrentDate(bool use) {
    if (use == useCurrentDate_)
        return;
    if (use) {
        const DateValue today = today_(); // may throw: nothing changed yet
        useCurrentDate_ = true;
        date_ = today;
        Relayout();
    } else {
        useCurrentDate_ = false;
    }
}

void MonthGridModel::Commit(DateValue date) {
    date_ = date;
    Relayout();
    Notify(onChange_);
}

void MonthGridModel::Relayout() {
    const RelayoutScope scope(inRelayout_);
    const DateParts parts = DecodeDate(date_);
    const int firstWeekday = DayOfWeekIndex(EncodeDate(parts.year, parts.month, 1));
    leadingBlanks_ = (firstWeekday - startOfWeek_ + 7) % 7; // [0, 6]
    const GridCell cell = CellForDay(parts.day);
    const bool selected = TrySelectCell(cell);
    assert(selected);
    (void)selected;
    Notify(onRepaint_);
}

int MonthGridModel::DayForCell(int column, int row) const {
    assert(column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows);
    if (row < kFirstWeekRow)
        return 0;
    const int day = 7 * (row - 1) + column + 1 - leadingBlanks_; // [-5, 42]
    return day >= 1 && day <= DaysInShownMonth() ? day : 0;
}

GridCell MonthGridModel::CellForDay(int day) const {
    assert(day >= 1 && day <= DaysInShownMonth());
    const int k = day - 1 + leadingBlanks_; // [0, 36]
    return {k % 7, k / 7 + kFirstWeekRow};
}

bool MonthGridModel::IsDayCell(GridCell cell) const {
    return cell.column >= 0 && cell.column < kGridColumns && cell.row >= kFirstWeekRow &&
           cell.row <= kLastWeekRow && DayForCell(cell.column, cell.row) != 0;
}

bool MonthGridModel::TrySelectCell(GridCell cell) {
    if (cell == current_)
        return true;
    if (!IsDayCell(cell) || (readOnly_ && !inRelayout_))
        return false;
    current_ = cell;
    if (!inRelayout_)
        Notify(onRepaint_);
    return true;
}

void MonthGridModel::ChooseCurrentCell() {
    const int day = DayForCell(current_.column, current_.row);
    assert(day >= 1 && day <= DaysInShownMonth());
    SetDay(day); // a day of the shown month: the encode cannot fail
}

GridCell MonthGridModel::ClampedStep(GridCell from, int columns, int rows) {
    return {std::clamp(from.column + columns, 0, kGridColumns - 1),
            std::clamp(from.row + rows, kFirstWeekRow, kLastWeekRow)};
}

GridCell MonthGridModel::TargetForKey(GridCell from, GridKey key, bool ctrl) {
    constexpr int kFar = kGridRows; // far enough to reach any edge once clamped
    switch (key) {
    case GridKey::Left:
        return ClampedStep(from, ctrl ? -kFar : -1, 0);
    case GridKey::Right:
        return ClampedStep(from, ctrl ? kFar : 1, 0);
    case GridKey::Up:
        return ctrl ? from : ClampedStep(from, 0, -1);
    case GridKey::Down:
        return ctrl ? from : ClampedStep(from, 0, 1);
    case GridKey::Home:
        return ClampedStep(from, -kFar, ctrl ? -kFar : 0);
    case GridKey::End:
        return ClampedStep(from, kFar, ctrl ? kFar : 0);
    case GridKey::PageUp:
        return ClampedStep(from, 0, -kFar);
    case GridKey::PageDown:
        return ClampedStep(from, 0, kFar);
    }
    return from;
}

void MonthGridModel::PressKey(GridKey key, bool ctrl) {
    const GridCell target = TargetForKey(current_, key, ctrl);
    if (target == current_)
        return;
    TrySelectCell(target); // a blank cell refuses; the step below then changes nothing
    ChooseCurrentCell();
}

void MonthGridModel::Notify(const Listener& listener) const {
    if (listener)
        listener();
}

} // namespace velorin
