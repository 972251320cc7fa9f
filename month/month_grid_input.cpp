// The month grid's mouse, keys, step timer and focus: input turned into cells
// and handed to the model.
#include "month/month_grid.h"

#include "month/grid_pixels.h"
#include "month/month_grid_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QtMath>

#include <optional>

// No model call made from an event handler here can throw: selecting a cell only
// compares cells, and the cell-chosen step writes a day of the shown month.
// Exceptions from changed()'s receivers are theirs to guard.

namespace velorin {
namespace {

constexpr int kStepMilliseconds = 60;

std::optional<GridKey> gridKeyFor(int key) {
    switch (key) {
    case Qt::Key_Left:
        return GridKey::Left;
    case Qt::Key_Right:
        return GridKey::Right;
    case Qt::Key_Up:
        return GridKey::Up;
    case Qt::Key_Down:
        return GridKey::Down;
    case Qt::Key_Home:
        return GridKey::Home;
    case Qt::Key_End:
        return GridKey::End;
    case Qt::Key_PageUp:
        return GridKey::PageUp;
    case Qt::Key_PageDown:
        return GridKey::PageDown;
    default:
        return std::nullopt;
    }
}

// Floor division, so that points left of or above the client area map below 0.
int floorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int floorMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

} // namespace

std::optional<GridCell> MonthGrid::weekCellAt(QPoint pos) const {
    const int column = floorDiv(pos.x() - kGridEdge, columnWidth_ + kGridLineWidth);
    const int row = floorDiv(pos.y() - kGridEdge, rowHeight_ + kGridLineWidth);
    if (column < 0 || column >= kGridColumns || row < kFirstWeekRow || row > kLastWeekRow)
        return std::nullopt;
    return GridCell{column, row};
}

QPoint MonthGrid::paintedPixelAt(QPointF pos) const {
    // At a fractional ratio a logical pixel is one device pixel or two, counted from
    // the device pixel the grid's origin rounds to; a one-pixel line takes the first
    // and the cell after it the rest. Rounded as it fell, a press on the first device
    // pixel past a line chose the cell before it.
    const qreal ratio = devicePixelRatioF();
    const GridPixels device(ratio, QPointF(mapTo(window(), QPoint(0, 0))) * ratio);
    const auto axis = [&](qreal logical, qreal part, int pitch) {
        const int pixel = qFloor(logical * ratio + part + 1e-6);
        int painted = qFloor(pixel / ratio);
        while (device.at(painted + 1) <= pixel)
            ++painted;
        while (device.at(painted) > pixel)
            --painted;
        const bool onLine =
            pitch > 0 && floorMod(painted - kGridEdge, pitch) == pitch - kGridLineWidth;
        return onLine && pixel >= device.lineEnd(painted) ? painted + 1 : painted;
    };
    return {axis(pos.x(), device.partX, columnWidth_ + kGridLineWidth),
            axis(pos.y(), device.partY, rowHeight_ + kGridLineWidth)};
}

QPoint MonthGrid::stepDirection(QPoint pos) const {
    const int right =
        kGridEdge + kGridColumns * (columnWidth_ + kGridLineWidth); // past column 6's line
    const int bottom = kGridEdge + kGridRows * (rowHeight_ + kGridLineWidth); // past row 6's line
    const int weekTop =
        kGridEdge + kFirstWeekRow * (rowHeight_ + kGridLineWidth); // top of week row 1
    const int dx = pos.x() < kGridEdge ? -1 : pos.x() >= right ? 1 : 0;
    const int dy = pos.y() < weekTop ? -1 : pos.y() >= bottom ? 1 : 0;
    return {dx, dy};
}

void MonthGrid::stopSelecting() {
    selecting_ = false;
    stepTimer_.stop();
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // The second press of a double click arrives as a double click, not here.
    if (!isActiveControl() || event->button() != Qt::LeftButton)
        return;
    selecting_ = true;
    pointer_ = paintedPixelAt(event->position());
    if (const std::optional<GridCell> cell = weekCellAt(pointer_)) {
        model_->trySelectCell(*cell); // a blank cell refuses
        stepTimer_.start(kStepMilliseconds, this);
    }
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_)
        return;
    pointer_ = paintedPixelAt(event->position());
    if (const std::optional<GridCell> cell = weekCellAt(pointer_)) {
        model_->trySelectCell(*cell);
        // Stepping past the week rows' edges carries on a drag through them; a
        // press held on the header or the margins alone is a click, and changes
        // nothing however long it lasts.
        if (!stepTimer_.isActive())
            stepTimer_.start(kStepMilliseconds, this);
    }
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (!selecting_ || event->button() != Qt::LeftButton)
        return;
    stopSelecting();
    if (const std::optional<GridCell> cell = weekCellAt(paintedPixelAt(event->position())))
        model_->trySelectCell(*cell);
    model_->chooseCurrentCell();
}

void MonthGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click selects nothing.
    event->accept();
}

void MonthGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() != stepTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    const QPoint direction = stepDirection(pointer_);
    if (direction.isNull())
        return;
    const GridCell from = model_->currentCell();
    model_->trySelectCell(MonthGridModel::clampedStep(from, direction.x(), direction.y()));
}

void MonthGrid::keyPressEvent(QKeyEvent* event) {
    const std::optional<GridKey> key = gridKeyFor(event->key());
    if (!key) { // Enter, Esc and the rest go on to the window
        QWidget::keyPressEvent(event);
        return;
    }
    // The grid's keys are the plain ones and Ctrl's; with Alt or Meta they belong
    // to the window and the desktop.
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    model_->pressKey(*key, event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

void MonthGrid::focusInEvent(QFocusEvent* event) {
    update(cellRect(model_->currentCell().column, model_->currentCell().row));
    QWidget::focusInEvent(event);
    announceGridFocus(*this);
}

void MonthGrid::focusOutEvent(QFocusEvent* event) {
    if (selecting_) {
        // A selection cut short (another window took the focus before the release)
        // chooses nothing: the highlight goes back to the day the grid holds.
        stopSelecting();
        model_->trySelectCell(model_->cellForDay(model_->day()));
    }
    update(cellRect(model_->currentCell().column, model_->currentCell().row));
    QWidget::focusOutEvent(event);
}

// Tab and Shift+Tab leave the grid for the window's next or previous control.
bool MonthGrid::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace velorin
