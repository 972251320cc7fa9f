/*
 * Draws the lightness scale of one hue and saturation with an arrow at the current luminance, and
 * reports the luminance under a press or drag through onPick. A pick leaves the arrow where it is
 * until mark() is called, and mark() does not call onPick.
 */
#include "dialogs/luminance_bar.h"

#include "dialogs/color_levels.h"
#include "month/legible_ink.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace velorin {

LuminanceBar::LuminanceBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(24, 160);
}

void LuminanceBar::mark(int hue, int saturation, int luminance) {
    hue_ = hue;
    saturation_ = saturation;
    luminance_ = luminance;
    update();
}

void LuminanceBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Of the 24 pixels, 0 to 15 are the bar; the arrow's tip is at 17 and its base at 23.
    const int barWidth = width() - 8;
    for (int y = 0; y < height(); ++y) {
        const int luminance = kMaxLevel - scaleOnto(y, height(), kMaxLevel);
        painter.setPen(QColor::fromHsl(hue_, saturation_, luminance));
        painter.drawLine(0, y, barWidth - 1, y);
    }
    // Luminance 0 gives the last row, 159, and kMaxLevel gives row 0.
    const int y = (kMaxLevel - luminance_) * (height() - 1) / kMaxLevel;
    // The arrow lies beside the bar, on the window.
    const QColor arrow = legibleInk(Qt::black, palette(), QPalette::Window);
    painter.setPen(arrow);
    painter.setBrush(arrow);
    painter.drawPolygon(QPolygon(
        {QPoint(barWidth + 1, y), QPoint(width() - 1, y - 4), QPoint(width() - 1, y + 4)}));
}

void LuminanceBar::mousePressEvent(QMouseEvent* event) {
    pick(event->position().toPoint());
}

void LuminanceBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().toPoint());
}

void LuminanceBar::pick(const QPoint& at) {
    if (onPick)
        onPick(kMaxLevel - scaleOnto(at.y(), height(), kMaxLevel));
}

} // namespace velorin
