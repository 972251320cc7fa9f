/*
 * Joins the date model to a widget. Date calls are passed on to the model, which calls back when
 * it needs a repaint or the date has changed; the widget turns these into update() with an
 * accessibility announcement, and into changed(). The colours are held here and need a repaint
 * alone. Cell geometry is one column width and one row height, worked out again at each resize,
 * from which cellRect places a cell.
 */
#include "month/month_grid.h"

#include "month/grid_label_cache.h"
#include "month/grid_pixels.h"
#include "month/month_grid_accessible.h"
#include "month/qdate_conversion.h"
#include "platform/host.h"

#include <algorithm>

namespace velorin {

MonthGrid::MonthGrid(QWidget* parent, host::Clock today)
    : QWidget(parent), model_(std::make_unique<MonthGridModel>(
                           [today = std::move(today)] { return fromQDate(today()); })),
      labels_(std::make_unique<GridLabelCache>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background first, so painting has to cover every pixel, the leftover
    // strip included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installMonthGridAccessibility();
    model_->setOnRepaint([this] {
        update();
        announceGridChange(*this);
    });
    model_->setOnChange([this] { emit changed(); });
    // Gives the cells a size before the first resize event.
    applyResizeRule();
}

// Defined here, where GridLabelCache is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
MonthGrid::~MonthGrid() = default;

int MonthGrid::year() const {
    return model_->year();
}

int MonthGrid::month() const {
    return model_->month();
}

int MonthGrid::day() const {
    return model_->day();
}

void MonthGrid::setYear(int year) {
    model_->setYear(year);
}

void MonthGrid::setMonth(int month) {
    model_->setMonth(month);
}

void MonthGrid::setDay(int day) {
    model_->setDay(day);
}

DateValue MonthGrid::selectedDate() const {
    return model_->selectedDate();
}

void MonthGrid::yearBack() {
    model_->yearBack();
}

void MonthGrid::yearForward() {
    model_->yearForward();
}

void MonthGrid::monthBack() {
    model_->monthBack();
}

void MonthGrid::monthForward() {
    model_->monthForward();
}

int MonthGrid::startOfWeek() const {
    return model_->startOfWeek();
}

void MonthGrid::setStartOfWeek(int weekday) {
    if (weekday >= 0 && weekday <= 6) // a weekday index or nothing
        model_->setStartOfWeek(weekday);
}

bool MonthGrid::useCurrentDate() const {
    return model_->useCurrentDate();
}

void MonthGrid::setUseCurrentDate(bool use) {
    model_->setUseCurrentDate(use);
}

StoredColor MonthGrid::color() const {
    return color_;
}

void MonthGrid::setColor(StoredColor color) {
    color_ = color;
    update();
}

StoredColor MonthGrid::fontColor() const {
    return fontColor_;
}

void MonthGrid::setFontColor(StoredColor color) {
    fontColor_ = color;
    update();
}

void MonthGrid::setFontName(const QString& face) {
    if (face.isEmpty())
        return;
    // Starting from the present font keeps its size and style.
    QFont changed = font();
    changed.setFamily(face.left(31)); // the face name field holds 31 characters
    setFont(changed);
}

const MonthGridModel& MonthGrid::model() const {
    return *model_;
}

QSize MonthGrid::sizeHint() const {
    return {472, 274};
}

QRect MonthGrid::clientRect() const {
    return rect().adjusted(kGridEdge, kGridEdge, -kGridEdge, -kGridEdge);
}

QRect MonthGrid::cellRect(int column, int row) const {
    // With columns 66 wide, column 2 starts at 2 + 2 * (66 + 1) = 136.
    return {kGridEdge + column * (columnWidth_ + kGridLineWidth),
            kGridEdge + row * (rowHeight_ + kGridLineWidth), columnWidth_, rowHeight_};
}

QString MonthGrid::cellText(int column, int row) const {
    // With startOfWeek 1, column 6 takes name (6 + 1) % 7 = 0.
    if (row == 0)
        return host::shortDayNames().value((column + model_->startOfWeek()) % 7);
    const int day = model_->dayForCell(column, row);
    return day == 0 ? QString() : QString::number(day);
}

void MonthGrid::applyResizeRule() {
    const QRect client = clientRect();
    // Truncating division; a client area narrower than the lines leaves empty cells.
    columnWidth_ =
        std::max(0, (client.width() - (kGridColumns - 1) * kGridLineWidth) / kGridColumns);
    // At the size hint of 472 x 274 the client area is 468 x 270: columns are 462 / 7 = 66 wide
    // and rows 264 / 7 = 37 high, which leaves 5 pixels at the bottom.
    rowHeight_ = std::max(0, (client.height() - (kGridRows - 1) * kGridLineWidth) / kGridRows);
}

bool MonthGrid::isActiveControl() const {
    // Unlike hasFocus(), the window's focusWidget() stays set while the window is inactive, so the
    // grid still counts as active then.
    return window()->focusWidget() == this;
}

void MonthGrid::resizeEvent(QResizeEvent* event) {
    applyResizeRule();
    QWidget::resizeEvent(event);
}

} // namespace velorin
