#include "month/month_grid.h"

#include "month/grid_label_cache.h"
#include "month/grid_pixels.h"
#include "month/month_grid_accessible.h"
#include "month/qdate_conversion.h"
#include "platform/host.h"

#include <algorithm>

namespace velorin {

MonthGrid::MonthGrid(QWidget* parent, host::Clock today)
    : QWidget(parent),
      model_(std::make_unique<MonthGridModel>([today = std::move(today)] { return FromQDate(today()); })),
      labels_(std::make_unique<GridLabelCache>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallMonthGridAccessibility();
    model_->SetOnRepaint([this] {
        update();
        AnnounceGridChange(*this);
    });
    model_->SetOnChange([this] { emit OnChange(); });
    ApplyResizeRule();
}

MonthGrid::~MonthGrid() = default;

int MonthGrid::Year() const {
    return model_->Year();
}

int MonthGrid::Month() const {
    return model_->Month();
}

int MonthGrid::Day() const {
    return model_->Day();
}

void MonthGrid::SetYear(int year) {
    model_->SetYear(year);
}

void MonthGrid::SetMonth(int month) {
    model_->SetMonth(month);
}

void MonthGrid::SetDay(int day) {
    model_->SetDay(day);
}

DateValue MonthGrid::SelectedDate() const {
    return model_->SelectedDate();
}

void MonthGrid::YearBack() {
    model_->YearBack();
}

void MonthGrid::YearForward() {
    model_->YearForward();
}

void MonthGrid::MonthBack() {
    model_->MonthBack();
}

void MonthGrid::MonthForward() {
    model_->MonthForward();
}

int MonthGrid::StartOfWeek() const {
    return model_->StartOfWeek();
}

void MonthGrid::SetStartOfWeek(int weekday) {
    if (weekday >= 0 && weekday <= 6) // a weekday index or nothing
        model_->SetStartOfWeek(weekday);
}

bool MonthGrid::UseCurrentDate() const {
    return model_->UseCurrentDate();
}

void MonthGrid::SetUseCurrentDate(bool use) {
    model_->SetUseCurrentDate(use);
}

TColor MonthGrid::Color() const {
    return color_;
}

void MonthGrid::SetColor(TColor color) {
    color_ = color;
    update();
}

TColor MonthGrid::FontColor() const {
    return fontColor_;
}

void MonthGrid::SetFontColor(TColor color) {
    fontColor_ = color;
    update();
}

void MonthGrid::SetFontName(const QString& face) {
    if (face.isEmpty())
        return;
    QFont changed = font();
    changed.setFamily(face.left(31)); // the face name field holds 31 characters
    setFont(changed);
}

const MonthGridModel& MonthGrid::Model() const {
    return *model_;
}

QSize MonthGrid::sizeHint() const {
    return {472, 274};
}

QRect MonthGrid::ClientRect() const {
    return rect().adjusted(kGridEdge, kGridEdge, -kGridEdge, -kGridEdge);
}

QRect MonthGrid::CellRect(int column, int row) const {
    return {kGridEdge + column * (columnWidth_ + kGridLineWidth),
            kGridEdge + row * (rowHeight_ + kGridLineWidth), columnWidth_, rowHeight_};
}

QString MonthGrid::CellText(int column, int row) const {
    if (row == 0)
        return host::ShortDayNames().value((column + model_->StartOfWeek()) % 7);
    const int day = model_->DayForCell(column, row);
    return day == 0 ? QString() : QString::number(day);
}

void MonthGrid::ApplyResizeRule() {
    const QRect client = ClientRect();
    // Truncating division; a client area narrower than the lines leaves empty cells.
    columnWidth_ =
        std::max(0, (client.width() - (kGridColumns - 1) * kGridLineWidth) / kGridColumns);
    rowHeight_ = std::max(0, (client.height() - (kGridRows - 1) * kGridLineWidth) / kGridRows);
}

bool MonthGrid::IsActiveControl() const {
    return window()->focusWidget() == this;
}

void MonthGrid::resizeEvent(QResizeEvent* event) {
    ApplyResizeRule();
    QWidget::resizeEvent(event);
}

} // namespace velorin
