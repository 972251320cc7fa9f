#pragma once

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>

namespace velorin {

// Drawing on whole device pixels. At a pixel ratio of 1.5 a one-pixel line is a
// pixel and a half: taken as it falls, it is one or two device pixels wide by turns.
// Drawn through these, a line starts on the device pixel its logical start rounds
// to and is a whole number of device pixels wide, the same for all. At whole ratios
// this is the logical layout scaled.
//
// A widget placed at a logical position that falls part way into a device pixel (at
// 1.25, one pixel in starts a quarter into the second) has its device pixels
// counted from the one its origin rounds to; the rectangles are shifted by the part,
// so that their edges fall on whole device pixels of the window. Edges between
// pixels would leave the rasteriser a choice, and a one-pixel line could vanish.
struct DevicePixels {
    explicit DevicePixels(const QPainter& painter)
        : DevicePixels(painter.device()->devicePixelRatio(),
                       QPointF(painter.deviceTransform().dx(), painter.deviceTransform().dy())) {}
    // For a widget whose origin lies at `origin` in its window's device pixels.
    DevicePixels(qreal ratio, QPointF origin)
        : ratio(ratio), line(std::max(1, int(ratio))), partX(fractionOf(origin.x())),
          partY(fractionOf(origin.y())) {}
    // The device pixel a logical coordinate falls on.
    int at(int logical) const { return qRound(logical * ratio); }
    // Device pixels [x0, x1) x [y0, y1) in the painter's logical coordinates.
    QRectF rect(int x0, int y0, int x1, int y1) const {
        return QRectF(QPointF((x0 - partX) / ratio, (y0 - partY) / ratio),
                      QPointF((x1 - partX) / ratio, (y1 - partY) / ratio));
    }
    // A raised bevel `thickness` device pixels wide along the inside of the device
    // pixels [x0, x1) x [y0, y1): light along the top and left, dark along the bottom
    // and right and over the light where they meet. Rectangles, not pen lines, so
    // that it stays on those device pixels.
    void fillRaisedBevel(QPainter& painter, int x0, int y0, int x1, int y1, int thickness,
                         const QColor& light, const QColor& dark) const {
        const auto fill = [&](int left, int top, int right, int bottom, const QColor& colour) {
            if (right > left && bottom > top)
                painter.fillRect(rect(left, top, right, bottom), colour);
        };
        fill(x0, y0, x1, y0 + thickness, light);
        fill(x0, y0, x0 + thickness, y1, light);
        fill(x0, y1 - thickness, x1, y1, dark);
        fill(x1 - thickness, y0, x1, y1, dark);
    }

    qreal ratio;
    int line; // the device pixels of a one-pixel line
    // How far the painter's origin lies from the device pixel it rounds to.
    qreal partX;
    qreal partY;

private:
    static qreal fractionOf(qreal offset) { return offset - qRound(offset); }
};

} // namespace velorin
