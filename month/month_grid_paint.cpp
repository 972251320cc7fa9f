// The month grid's painting: the client edge, the lines, each cell from the model
// and the strip the resize rule leaves over, all on whole device pixels.
#include "month/month_grid.h"

#include "month/device_pixels.h"
#include "month/grid_label_cache.h"
#include "month/grid_pixels.h"
#include "month/label_layout.h"
#include "month/legible_ink.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

namespace velorin {
namespace {

constexpr StoredColor kSilver = 0xC0C0C0;

// Clips to the device pixels that the logical `area` covers as the fills place
// them: a clip taken as it falls could cut off a row the fills paint.
void clipToDevicePixels(QPainter& painter, const DevicePixels& device, const QRect& area) {
    painter.setClipRect(device.rect(device.at(area.left()), device.at(area.top()),
                                    device.at(area.left() + area.width()),
                                    device.at(area.top() + area.height())));
}

// Ring `ring` (0 the outermost) of the sunken edge of a widget of `size`: light
// or dark along the top and left, the other along the bottom and right. Each ring
// takes the device pixels from its logical start to the next ring's, as the lines
// and cells are placed: at a ratio such as 1.75 a ring taken as it falls left a
// device pixel between it and the cells unpainted.
void fillSunkenRing(QPainter& painter, const DevicePixels& device, QSize size, int ring,
                    const QColor& topLeft, const QColor& bottomRight) {
    const int left = device.at(ring);
    const int top = device.at(ring);
    const int right = device.at(size.width() - ring);
    const int bottom = device.at(size.height() - ring);
    const int innerLeft = device.at(ring + 1);
    const int innerTop = device.at(ring + 1);
    const int innerRight = device.at(size.width() - ring - 1);
    const int innerBottom = device.at(size.height() - ring - 1);
    const auto fill = [&](int x0, int y0, int x1, int y1, const QColor& colour) {
        if (x1 > x0 && y1 > y0)
            painter.fillRect(device.rect(x0, y0, x1, y1), colour);
    };
    fill(left, top, right, innerTop, topLeft);
    fill(left, top, innerLeft, bottom, topLeft);
    fill(left, innerBottom, right, bottom, bottomRight);
    fill(innerRight, top, right, bottom, bottomRight);
}

// Fills `box`, the grid cell `cell`, on its device pixels: from the end of the
// line before it to the next line. A header cell gets a raised one-pixel bevel.
void fillCell(QPainter& painter, const GridPixels& device, GridCell cell, const QRect& box,
              const QColor& fill, const QPalette& pal) {
    const int left =
        cell.column == 0 ? device.at(box.left()) : device.lineEnd(box.left() - kGridLineWidth);
    const int top =
        cell.row == 0 ? device.at(box.top()) : device.lineEnd(box.top() - kGridLineWidth);
    const int right = device.at(box.left() + box.width());
    const int bottom = device.at(box.top() + box.height());
    painter.fillRect(device.rect(left, top, right, bottom), fill);
    if (cell.row == 0 && box.width() > 1 && box.height() > 1) {
        device.fillRaisedBevel(painter, left, top, right, bottom, device.line,
                               pal.color(QPalette::Active, QPalette::Light),
                               pal.color(QPalette::Active, QPalette::Dark));
    }
}

// The dotted focus rectangle just inside `box`, in `ink`.
void paintFocusRect(QPainter& painter, const QRect& box, const QColor& ink) {
    QPen dots(ink, 1, Qt::DotLine, Qt::FlatCap); // dots one pixel long at any ratio
    dots.setDashOffset(2);                       // the first dot one pixel from the corner
    painter.setPen(dots);
    painter.setBrush(Qt::NoBrush);
    // The pen centred on the cell's outer pixels: at a ratio above 1 a line on the
    // pixel boundary would put half its dots on the grid lines.
    painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Taken once: asking the widget for its pixel ratio costs more than a fill.
    const GridPixels device(painter);
    paintClientEdge(painter, device);
    clipToDevicePixels(painter, device, clientRect());
    paintLines(painter, device);
    painter.setFont(labels_->font(font()));
    labels_->prepare(painter.font());
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            paintCell(painter, device, {column, row});
    paintLeftover(painter, device);
}

void MonthGrid::paintClientEdge(QPainter& painter, const DevicePixels& device) const {
    const QPalette& pal = palette();
    fillSunkenRing(painter, device, size(), 0, pal.color(QPalette::Active, QPalette::Dark),
                   pal.color(QPalette::Active, QPalette::Light));
    fillSunkenRing(painter, device, size(), 1, pal.color(QPalette::Active, QPalette::Shadow),
                   pal.color(QPalette::Active, QPalette::Midlight));
}

void MonthGrid::paintLines(QPainter& painter, const GridPixels& device) const {
    const int pitchX = columnWidth_ + kGridLineWidth;
    const int pitchY = rowHeight_ + kGridLineWidth;
    const int width = kGridColumns * pitchX;
    const int height = kGridRows * pitchY;
    const int top = device.at(kGridEdge);
    const int left = device.at(kGridEdge);
    const int headerLine = kGridEdge + pitchY - kGridLineWidth;
    // Week-row lines first; the lines bordering the header go over them in black.
    const QColor weekLine = color_ == kSilver ? QColor(128, 128, 128) : QColor(192, 192, 192);
    for (int i = 1; i <= kGridColumns; ++i) {
        const int x = kGridEdge + i * pitchX - kGridLineWidth;
        painter.fillRect(
            device.rect(device.at(x), top, device.lineEnd(x), device.at(kGridEdge + height)),
            weekLine);
    }
    for (int i = 1; i <= kGridRows; ++i) {
        const int y = kGridEdge + i * pitchY - kGridLineWidth;
        painter.fillRect(
            device.rect(left, device.at(y), device.at(kGridEdge + width), device.lineEnd(y)),
            weekLine);
    }
    for (int i = 1; i <= kGridColumns; ++i) {
        const int x = kGridEdge + i * pitchX - kGridLineWidth;
        painter.fillRect(
            device.rect(device.at(x), top, device.lineEnd(x), device.lineEnd(headerLine)),
            Qt::black);
    }
    painter.fillRect(device.rect(left, device.at(headerLine), device.at(kGridEdge + width),
                                 device.lineEnd(headerLine)),
                     Qt::black);
}

void MonthGrid::paintCell(QPainter& painter, const GridPixels& device, GridCell cell) const {
    const QRect box = cellRect(cell.column, cell.row);
    const QPalette& pal = palette();
    const bool header = cell.row == 0;
    const bool current = !header && cell == model_->currentCell();
    // The current cell is highlighted whether or not the grid has the focus.
    const QColor fill = current  ? pal.color(QPalette::Active, QPalette::Highlight)
                        : header ? pal.color(QPalette::Active, QPalette::Button)
                                 : toQColor(color_);
    QColor ink =
        current ? pal.color(QPalette::Active, QPalette::HighlightedText) : toQColor(fontColor_);
    // The font's default black is chosen against the grid's own background; on a
    // ground the desktop's palette gives (the header's button face, a system colour
    // as the background) it must still be read.
    if (header)
        ink = legibleInk(ink, pal, QPalette::Button);
    else if (const auto ground = systemColorRole(color_); ground && !current)
        ink = legibleInk(ink, pal, *ground);
    fillCell(painter, device, cell, box, fill, pal);
    const QString label = cellText(cell.column, cell.row);
    if (!label.isEmpty())
        paintLabel(painter, device, box, label, ink);
    if (current && isActiveControl())
        paintFocusRect(painter, box, ink);
}

void MonthGrid::paintLabel(QPainter& painter, const GridPixels& device, const QRect& box,
                           const QString& label, const QColor& ink) const {
    // Halves truncate toward zero; a label wider than the cell is clipped.
    const LaidLabel& laid = labels_->get(label, painter.font());
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = box.left() + (box.width() - laid.width) / 2;
    const int top = box.top() + (box.height() - metrics.height()) / 2;
    // Clip only a label that reaches out of its cell; clipping costs more than drawing.
    const bool clip = !box.contains(laid.ink.translated(left, top + metrics.ascent()));
    if (clip)
        clipToDevicePixels(painter, device, box); // cells lie inside the client area
    painter.setPen(ink);
    // On the font's baseline, even where a fallback face for another script
    // makes the line taller than the font.
    const QPointF lineTop(left, top + metrics.ascent() - laid.ascent);
    for (const QGlyphRun& run : laid.glyphs)
        painter.drawGlyphRun(lineTop, run);
    for (const QRect& line : laid.lines)
        painter.fillRect(line.translated(left, top + metrics.ascent()), ink);
    if (clip)
        clipToDevicePixels(painter, device, clientRect());
}

void MonthGrid::paintLeftover(QPainter& painter, const GridPixels& device) const {
    const QRect client = clientRect();
    const int usedWidth = kGridColumns * (columnWidth_ + kGridLineWidth);
    const int usedHeight = kGridRows * (rowHeight_ + kGridLineWidth);
    const QColor fill = toQColor(color_);
    // From the end of the last line, on device pixels as the lines are.
    const int right = device.at(client.left() + client.width());
    const int bottom = device.at(client.top() + client.height());
    painter.fillRect(device.rect(device.lineEnd(client.left() + usedWidth - kGridLineWidth),
                                 device.at(client.top()), right, bottom),
                     fill);
    painter.fillRect(device.rect(device.at(client.left()),
                                 device.lineEnd(client.top() + usedHeight - kGridLineWidth), right,
                                 bottom),
                     fill);
}

void MonthGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        labels_->clear();
    QWidget::changeEvent(event);
}

} // namespace velorin
