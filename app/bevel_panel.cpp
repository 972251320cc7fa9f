#include "app/bevel_panel.h"

#include <QPainter>

#include <algorithm>

namespace velorin {

BevelPanel::BevelPanel(QWidget* parent, int bevelWidth) : QFrame(parent) {
    setFrameStyle(bevelWidth > 0 ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    setLineWidth(bevelWidth);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    if (frameShape() == QFrame::NoFrame || lineWidth() <= 0)
        return;
    // Filled rectangles rather than pen lines, so that each edge covers whole device
    // pixels; the corners where light and dark meet go to the dark edge.
    QPainter painter(this);
    const qreal ratio = devicePixelRatio();
    const int width = qRound(this->width() * ratio);
    const int height = qRound(this->height() * ratio);
    const int bevel = std::max(1, qRound(lineWidth() * ratio));
    const auto fill = [&painter, ratio](int x0, int y0, int x1, int y1, const QColor& colour) {
        if (x1 > x0 && y1 > y0)
            painter.fillRect(
                QRectF(QPointF(x0 / ratio, y0 / ratio), QPointF(x1 / ratio, y1 / ratio)), colour);
    };
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    for (int i = 0; i < bevel; ++i) {
        fill(i, i, width - 1 - i, i + 1, light);                 // top
        fill(i, i + 1, i + 1, height - 1 - i, light);            // left
        fill(i, height - 1 - i, width - i, height - i, dark);    // bottom
        fill(width - 1 - i, i, width - i, height - 1 - i, dark); // right
    }
}

} // namespace velorin
