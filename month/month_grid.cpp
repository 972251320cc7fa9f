#include "month/month_grid.h"

#include "month/device_pixels.h"
#include "month/grid_label_cache.h"
#include "month/grid_pixels.h"
#include "month/label_layout.h"
#include "month/month_grid_accessible.h"
#include "month/system_services.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

#include <algorithm>
#include <optional>
#include <utility>

// No model call made from an event handler here can throw: selecting a cell only
// compares cells, and the cell-chosen step writes a day of the shown month.
// Exceptions from OnChange's receivers are theirs to guard.

namespace velorin {
namespace {

constexpr int kStepMilliseconds = 60;
constexpr TColor kSilver = 0xC0C0C0;

// Clips to the device pixels that the logical `area` covers as the fills place
// them: a clip taken as it falls could cut off a row the fills paint.
void ClipToDevicePixels(QPainter& painter, const QRect& area) {
    const DevicePixels device(painter);
    painter.setClipRect(device.Rect(device.At(area.left()), device.At(area.top()),
                                    device.At(area.left() + area.width()),
                                    device.At(area.top() + area.height())));
}

std::optional<GridKey> GridKeyFor(int key) {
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
int FloorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int FloorMod(int a, int b) {
    return a - FloorDiv(a, b) * b;
}

} // namespace

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<MonthGridModel>(&host::Today)),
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

std::optional<GridCell> MonthGrid::WeekCellAt(QPoint pos) const {
    const int column = FloorDiv(pos.x() - kGridEdge, columnWidth_ + kGridLineWidth);
    const int row = FloorDiv(pos.y() - kGridEdge, rowHeight_ + kGridLineWidth);
    if (column < 0 || column >= kGridColumns || row < kFirstWeekRow || row > kLastWeekRow)
        return std::nullopt;
    return GridCell{column, row};
}

QPoint MonthGrid::PaintedPixelAt(QPointF pos) const {
    // At a fractional ratio a logical pixel is one device pixel or two, counted from
    // the device pixel the grid's origin rounds to; a one-pixel line takes the first
    // and the cell after it the rest. Rounded as it fell, a press on the first device
    // pixel past a line chose the cell before it.
    const qreal ratio = devicePixelRatioF();
    const GridPixels device(ratio, QPointF(mapTo(window(), QPoint(0, 0))) * ratio);
    const auto axis = [&](qreal logical, qreal part, int pitch) {
        const int pixel = qFloor(logical * ratio + part + 1e-6);
        int painted = qFloor(pixel / ratio);
        while (device.At(painted + 1) <= pixel)
            ++painted;
        while (device.At(painted) > pixel)
            --painted;
        const bool onLine =
            pitch > 0 && FloorMod(painted - kGridEdge, pitch) == pitch - kGridLineWidth;
        return onLine && pixel >= device.LineEnd(painted) ? painted + 1 : painted;
    };
    return {axis(pos.x(), device.partX, columnWidth_ + kGridLineWidth),
            axis(pos.y(), device.partY, rowHeight_ + kGridLineWidth)};
}

QPoint MonthGrid::StepDirection(QPoint pos) const {
    const int right =
        kGridEdge + kGridColumns * (columnWidth_ + kGridLineWidth); // past column 6's line
    const int bottom = kGridEdge + kGridRows * (rowHeight_ + kGridLineWidth); // past row 6's line
    const int weekTop =
        kGridEdge + kFirstWeekRow * (rowHeight_ + kGridLineWidth); // top of week row 1
    const int dx = pos.x() < kGridEdge ? -1 : pos.x() >= right ? 1 : 0;
    const int dy = pos.y() < weekTop ? -1 : pos.y() >= bottom ? 1 : 0;
    return {dx, dy};
}

bool MonthGrid::IsActiveControl() const {
    return window()->focusWidget() == this;
}

void MonthGrid::StopSelecting() {
    selecting_ = false;
    stepTimer_.stop();
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintClientEdge(painter);
    ClipToDevicePixels(painter, ClientRect());
    PaintLines(painter);
    painter.setFont(labels_->Font(font()));
    labels_->Prepare(painter.font());
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            PaintCell(painter, {column, row});
    PaintLeftover(painter);
}

void MonthGrid::PaintClientEdge(QPainter& painter) const {
    const QPalette& pal = palette();
    // Each ring of the edge on the device pixels from its logical start to the next
    // ring's, as the lines and cells are placed: at a ratio such as 1.75 a ring
    // taken as it falls left a device pixel between it and the cells unpainted.
    const DevicePixels device(painter);
    const int width = rect().width();
    const int height = rect().height();
    const auto sunken = [&](int ring, const QColor& topLeft, const QColor& bottomRight) {
        const int left = device.At(ring);
        const int top = device.At(ring);
        const int right = device.At(width - ring);
        const int bottom = device.At(height - ring);
        const int innerLeft = device.At(ring + 1);
        const int innerTop = device.At(ring + 1);
        const int innerRight = device.At(width - ring - 1);
        const int innerBottom = device.At(height - ring - 1);
        const auto fill = [&](int x0, int y0, int x1, int y1, const QColor& colour) {
            if (x1 > x0 && y1 > y0)
                painter.fillRect(device.Rect(x0, y0, x1, y1), colour);
        };
        fill(left, top, right, innerTop, topLeft);
        fill(left, top, innerLeft, bottom, topLeft);
        fill(left, innerBottom, right, bottom, bottomRight);
        fill(innerRight, top, right, bottom, bottomRight);
    };
    sunken(0, pal.color(QPalette::Active, QPalette::Dark),
           pal.color(QPalette::Active, QPalette::Light));
    sunken(1, pal.color(QPalette::Active, QPalette::Shadow),
           pal.color(QPalette::Active, QPalette::Midlight));
}

void MonthGrid::PaintLines(QPainter& painter) const {
    const int pitchX = columnWidth_ + kGridLineWidth;
    const int pitchY = rowHeight_ + kGridLineWidth;
    const int width = kGridColumns * pitchX;
    const int height = kGridRows * pitchY;
    const GridPixels device(painter);
    const int top = device.At(kGridEdge);
    const int left = device.At(kGridEdge);
    const int headerLine = kGridEdge + pitchY - kGridLineWidth;
    // Week-row lines first; the lines bordering the header go over them in black.
    const QColor weekLine = color_ == kSilver ? QColor(128, 128, 128) : QColor(192, 192, 192);
    for (int i = 1; i <= kGridColumns; ++i) {
        const int x = kGridEdge + i * pitchX - kGridLineWidth;
        painter.fillRect(
            device.Rect(device.At(x), top, device.LineEnd(x), device.At(kGridEdge + height)),
            weekLine);
    }
    for (int i = 1; i <= kGridRows; ++i) {
        const int y = kGridEdge + i * pitchY - kGridLineWidth;
        painter.fillRect(
            device.Rect(left, device.At(y), device.At(kGridEdge + width), device.LineEnd(y)),
            weekLine);
    }
    for (int i = 1; i <= kGridColumns; ++i) {
        const int x = kGridEdge + i * pitchX - kGridLineWidth;
        painter.fillRect(
            device.Rect(device.At(x), top, device.LineEnd(x), device.LineEnd(headerLine)),
            Qt::black);
    }
    painter.fillRect(device.Rect(left, device.At(headerLine), device.At(kGridEdge + width),
                                 device.LineEnd(headerLine)),
                     Qt::black);
}

void MonthGrid::PaintCell(QPainter& painter, GridCell cell) const {
    const QRect box = CellRect(cell.column, cell.row);
    const QPalette& pal = palette();
    const bool header = cell.row == 0;
    const bool current = !header && cell == model_->CurrentCell();
    const QString label = CellText(cell.column, cell.row);
    QColor fill = header ? pal.color(QPalette::Active, QPalette::Button) : ToQColor(color_);
    QColor ink = ToQColor(fontColor_);
    if (current) { // highlighted whether or not the grid has the focus
        fill = pal.color(QPalette::Active, QPalette::Highlight);
        ink = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    // The cell's device pixels: from the end of the line before it to the next line.
    const GridPixels device(painter);
    const int fillLeft =
        cell.column == 0 ? device.At(box.left()) : device.LineEnd(box.left() - kGridLineWidth);
    const int fillTop =
        cell.row == 0 ? device.At(box.top()) : device.LineEnd(box.top() - kGridLineWidth);
    const int fillRight = device.At(box.left() + box.width());
    const int fillBottom = device.At(box.top() + box.height());
    painter.fillRect(device.Rect(fillLeft, fillTop, fillRight, fillBottom), fill);
    if (header && box.width() > 1 && box.height() > 1) { // raised one-pixel bevel
        device.FillRaisedBevel(painter, fillLeft, fillTop, fillRight, fillBottom, device.line,
                               pal.color(QPalette::Active, QPalette::Light),
                               pal.color(QPalette::Active, QPalette::Dark));
    }
    if (!label.isEmpty()) {
        // Halves truncate toward zero; a label wider than the cell is clipped.
        const LaidLabel& laid = labels_->Get(label, painter.font());
        const QFontMetrics metrics = painter.fontMetrics();
        const int left = box.left() + (box.width() - laid.width) / 2;
        const int top = box.top() + (box.height() - metrics.height()) / 2;
        // Clip only a label that reaches out of its cell; clipping costs more than drawing.
        const bool clip = !box.contains(laid.ink.translated(left, top + metrics.ascent()));
        if (clip)
            ClipToDevicePixels(painter, box); // cells lie inside the client area
        painter.setPen(ink);
        // On the font's baseline, even where a fallback face for another script
        // makes the line taller than the font.
        const QPointF lineTop(left, top + metrics.ascent() - laid.ascent);
        for (const QGlyphRun& run : laid.glyphs)
            painter.drawGlyphRun(lineTop, run);
        for (const QRect& line : laid.lines)
            painter.fillRect(line.translated(left, top + metrics.ascent()), ink);
        if (clip)
            ClipToDevicePixels(painter, ClientRect());
    }
    if (current && IsActiveControl()) {
        QPen dots(ink, 1, Qt::DotLine, Qt::FlatCap); // dots one pixel long at any ratio
        dots.setDashOffset(2);                       // the first dot one pixel from the corner
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        // The pen centred on the cell's outer pixels: at a ratio above 1 a line on the
        // pixel boundary would put half its dots on the grid lines.
        painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void MonthGrid::PaintLeftover(QPainter& painter) const {
    const QRect client = ClientRect();
    const int usedWidth = kGridColumns * (columnWidth_ + kGridLineWidth);
    const int usedHeight = kGridRows * (rowHeight_ + kGridLineWidth);
    const QColor fill = ToQColor(color_);
    // From the end of the last line, on device pixels as the lines are.
    const GridPixels device(painter);
    const int right = device.At(client.left() + client.width());
    const int bottom = device.At(client.top() + client.height());
    painter.fillRect(device.Rect(device.LineEnd(client.left() + usedWidth - kGridLineWidth),
                                 device.At(client.top()), right, bottom),
                     fill);
    painter.fillRect(device.Rect(device.At(client.left()),
                                 device.LineEnd(client.top() + usedHeight - kGridLineWidth), right,
                                 bottom),
                     fill);
}

void MonthGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        labels_->Clear();
    QWidget::changeEvent(event);
}

void MonthGrid::resizeEvent(QResizeEvent* event) {
    ApplyResizeRule();
    QWidget::resizeEvent(event);
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // The second press of a double click arrives as a double click, not here.
    if (!IsActiveControl() || event->button() != Qt::LeftButton)
        return;
    selecting_ = true;
    pointer_ = PaintedPixelAt(event->position());
    if (const std::optional<GridCell> cell = WeekCellAt(pointer_)) {
        model_->TrySelectCell(*cell); // a blank cell refuses
        stepTimer_.start(kStepMilliseconds, this);
    }
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_)
        return;
    pointer_ = PaintedPixelAt(event->position());
    if (const std::optional<GridCell> cell = WeekCellAt(pointer_)) {
        model_->TrySelectCell(*cell);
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
    StopSelecting();
    if (const std::optional<GridCell> cell = WeekCellAt(PaintedPixelAt(event->position())))
        model_->TrySelectCell(*cell);
    model_->ChooseCurrentCell();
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
    const QPoint direction = StepDirection(pointer_);
    if (direction.isNull())
        return;
    const GridCell from = model_->CurrentCell();
    model_->TrySelectCell(MonthGridModel::ClampedStep(from, direction.x(), direction.y()));
}

void MonthGrid::keyPressEvent(QKeyEvent* event) {
    const std::optional<GridKey> key = GridKeyFor(event->key());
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
    model_->PressKey(*key, event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

void MonthGrid::focusInEvent(QFocusEvent* event) {
    update(CellRect(model_->CurrentCell().column, model_->CurrentCell().row));
    QWidget::focusInEvent(event);
    AnnounceGridFocus(*this);
}

void MonthGrid::focusOutEvent(QFocusEvent* event) {
    if (selecting_) {
        // A selection cut short (another window took the focus before the release)
        // chooses nothing: the highlight goes back to the day the grid holds.
        StopSelecting();
        model_->TrySelectCell(model_->CellForDay(model_->Day()));
    }
    update(CellRect(model_->CurrentCell().column, model_->CurrentCell().row));
    QWidget::focusOutEvent(event);
}

// Tab and Shift+Tab leave the grid for the window's next or previous control.
bool MonthGrid::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace velorin
