// STUB: replaced by the real grid.
#include "month/month_grid.h"
#include "month/month_grid_model.h"
#include "app/system_services.h"
namespace velorin {
MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent), model_(std::make_unique<MonthGridModel>()) { model_->date = host::Today(); }
MonthGrid::~MonthGrid() = default;
int MonthGrid::Year() const { return DecodeDate(model_->date).year; }
int MonthGrid::Month() const { return DecodeDate(model_->date).month; }
int MonthGrid::Day() const { return DecodeDate(model_->date).day; }
void MonthGrid::SetYear(int) {}
void MonthGrid::SetMonth(int) {}
void MonthGrid::SetDay(int) {}
DateValue MonthGrid::SelectedDate() const { return model_->date; }
void MonthGrid::YearBack() {}
void MonthGrid::YearForward() {}
void MonthGrid::MonthBack() {}
void MonthGrid::MonthForward() { model_->date += 31; emit OnChange(); }
int MonthGrid::StartOfWeek() const { return 0; }
void MonthGrid::SetStartOfWeek(int) {}
bool MonthGrid::UseCurrentDate() const { return true; }
void MonthGrid::SetUseCurrentDate(bool) {}
TColor MonthGrid::Color() const { return color_; }
void MonthGrid::SetColor(TColor c) { color_ = c; update(); }
TColor MonthGrid::FontColor() const { return fontColor_; }
void MonthGrid::SetFontColor(TColor c) { fontColor_ = c; update(); }
void MonthGrid::SetFontName(const QString&) {}
const MonthGridModel& MonthGrid::Model() const { return *model_; }
void MonthGrid::paintEvent(QPaintEvent*) {}
void MonthGrid::resizeEvent(QResizeEvent*) {}
void MonthGrid::mousePressEvent(QMouseEvent*) {}
void MonthGrid::mouseMoveEvent(QMouseEvent*) {}
void MonthGrid::mouseReleaseEvent(QMouseEvent*) {}
void MonthGrid::mouseDoubleClickEvent(QMouseEvent*) {}
void MonthGrid::keyPressEvent(QKeyEvent*) {}
void MonthGrid::timerEvent(QTimerEvent*) {}
void MonthGrid::focusInEvent(QFocusEvent*) {}
void MonthGrid::focusOutEvent(QFocusEvent*) {}
bool MonthGrid::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
} // namespace velorin
