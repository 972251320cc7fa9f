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

constexpr TColor kSilver = 0xC0C0C0;

// Clips to the device pixels that the logical `area` covers as the fills place
// them: a clip taken as it falls could cut off a row the fills paint.
void ClipToDevicePixels(QPainter& painter, const DevicePixels& device, const QRect& area) {
    painter.setClipRect(device.Rect(device.At(area.left()), device.At(area.top()),
                                    device.At(area.left() + area.width()),
                                    device.At(area.top() + area.height())));
}

// Ring `ring` (0 the outermost) of the sunken edge of a widget of `size`: light
// or dark along the top and left, the other along the bottom and right. Each ring
// takes the device pixels from its logical start to the next ring's, as the lines
// and cells are placed: at a ratio such as 1.75 a ring taken as it falls left a
// device pixel between it and the cells unpainted.
void FillSunkenRing(QPainter& painter, const DevicePixels& device, QSize size, int ring,
                    const QColor& topLeft, const QColor& bottomRight) {
    const int left = device.At(ring);
    const int top = device.At(ring);
    const int right = device.At(size.width() - ring);
    const int bottom = device.At(size.height() - ring);
    const int innerLeft = device.At(ring + 1);
    const int innerTop = device.At(ring + 1);
    const int innerRight = device.At(size.width() - ring - 1);
    const int innerBottom = device.At(size.height() - ring - 1);
    const auto fill = [&](int x0, int y0, int x1, int y1, const QColor& colour) {
        if (x1 > x0 && y1 > y0)
            painter.fillRect(device.Rect(x0, y0, x1, y1), colour);
    };
    fill(left, top, right, innerTop, topLeft);
    fill(left, top, innerLeft, bottom, topLeft);
    fill(left, innerBottom, right, bottom, bottomRight);
    fill(innerRight, top, right, bottom, bottomRight);
}

// Fills `box`, the grid cell `cell`, on its device pixels: from the end of the
// line before it to the next line. A header cell gets a raised one-pixel bevel.
void FillCell(QPainter& painter, const GridPixels& device, GridCell cell, const QRect& box,
              const QColor& fill, const QPalette& pal) {
    const int left =
        cell.column == 0 ? device.At(box.left()) : device.LineEnd(box.left() - kGridLineWidth);
    const int top =
        cell.row == 0 ? device.At(box.top()) : device.LineEnd(box.top() - kGridLineWidth);
    const int right = device.At(box.left() + box.width());
    const int bottom = device.At(box.top() + box.height());
    painter.fillRect(device.Rect(left, top, right, bottom), fill);
    if (cell.row == 0 && box.width() > 1 && box.height() > 1) {
        device.FillRaisedBevel(painter, left, top, right, bottom, device.line,
                               pal.color(QPalette::Active, QPalette::Light),
                               pal.color(QPalette::Active, QPalette::Dark));
    }
}

// The dotted focus rectangle just inside `box`, in `ink`.
void PaintFocusRect(QPainter& painter, const QRect& box, const QColor& ink) {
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
    PaintClientEdge(painter, device);
    ClipToDevicePixels(painter, device, ClientRect());
    PaintLines(painter, device);
    painter.setFont(labels_->Font(font()));
    labels_->Prepare(painter.font());
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            PaintCell(painter, device, {column, row});
    PaintLeftover(painter, device);
}

void MonthGrid::PaintClientEdge(QPainter& painter, const DevicePixels& device) const {
    const QPalette& pal = palette();
    FillSunkenRing(painter, device, size(), 0, pal.color(QPalette::Active, QPalette::Dark),
                   pal.color(QPalette::Active, QPalette::Light));
    FillSunkenRing(painter, device, size(), 1, pal.color(QPalette::Active, QPalette::Shadow),
                   pal.color(QPalette::Active, QPalette::Midlight));
}

void MonthGrid::PaintLines(QPainter& painter, const GridPixels& device) const {
    const int pitchX = columnWidth_ + kGridLineWidth;
    const int pitchY = rowHeight_ + kGridLineWidth;
    const int width = kGridColumns * pitchX;
    const int height = kGridRows * pitchY;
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

void MonthGrid::PaintCell(QPainter& painter, const GridPixels& device, GridCell cell) const {
    const QRect box = CellRect(cell.column, cell.row);
    const QPalette& pal = palette();
    const bool header = cell.row == 0;
    const bool current = !header && cell == model_->CurrentCell();
    // The current cell is highlighted whether or not the grid has the focus.
    const QColor fill = current  ? pal.color(QPalette::Active, QPalette::Highlight)
                        : header ? pal.color(QPalette::Active, QPalette::Button)
                                 : ToQColor(color_);
    QColor ink =
        current ? pal.color(QPalette::Active, QPalette::HighlightedText) : ToQColor(fontColor_);
    // The font's default black is chosen against the grid's own background; on a
    // ground the desktop's palette gives (the header's button face, a system colour
    // as the background) it must still be read.
    if (header)
        ink = LegibleInk(ink, pal, QPalette::Button);
    else if (const auto ground = SystemColorRole(color_); ground && !current)
        ink = LegibleInk(ink, pal, *ground);
    FillCell(painter, device, cell, box, fill, pal);
    const QString label = CellText(cell.column, cell.row);
    if (!label.isEmpty())
        PaintLabel(painter, device, box, label, ink);
    if (current && IsActiveControl())
        PaintFocusRect(painter, box, ink);
}

void MonthGrid::PaintLabel(QPainter& painter, const GridPixels& device, const QRect& box,
                           const QString& label, const QColor& ink) const {
    // Halves truncate toward zero; a label wider than the cell is clipped.
    const LaidLabel& laid = labels_->Get(label, painter.font());
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = box.left() + (box.width() - laid.width) / 2;
    const int top = box.top() + (box.height() - metrics.height()) / 2;
    // Clip only a label that reaches out of its cell; clipping costs more than drawing.
    const bool clip = !box.contains(laid.ink.translated(left, top + metrics.ascent()));
    if (clip)
        ClipToDevicePixels(painter, device, box); // cells lie inside the client area
    painter.setPen(ink);
    // On the font's baseline, even where a fallback face for another script
    // makes the line taller than the font.
    const QPointF lineTop(left, top + metrics.ascent() - laid.ascent);
    for (const QGlyphRun& run : laid.glyphs)
        painter.drawGlyphRun(lineTop, run);
    for (const QRect& line : laid.lines)
        painter.fillRect(line.translated(left, top + metrics.ascent()), ink);
    if (clip)
        ClipToDevicePixels(painter, device, ClientRect());
}

void MonthGrid::PaintLeftover(QPainter& painter, const GridPixels& device) const {
    const QRect client = ClientRect();
    const int usedWidth = kGridColumns * (columnWidth_ + kGridLineWidth);
    const int usedHeight = kGridRows * (rowHeight_ + kGridLineWidth);
    const QColor fill = ToQColor(color_);
    // From the end of the last line, on device pixels as the lines are.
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

} // namespace velorin
