#include "app/bevel_panel.h"

#include "month/device_pixels.h"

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
    QPainter painter(this);
    const DevicePixels device(painter);
    const int width = qRound(this->width() * device.ratio);
    const int height = qRound(this->height() * device.ratio);
    const int bevel = std::max(1, qRound(lineWidth() * device.ratio));
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Rings of one device pixel, so that the corners where light and dark meet
    // split on the diagonal.
    for (int i = 0; i < bevel; ++i)
        device.fillRaisedBevel(painter, i, i, width - i, height - i, 1, light, dark);
}

} // namespace velorin
