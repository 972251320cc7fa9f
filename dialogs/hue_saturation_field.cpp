/*
 * Draws a field of hues and saturations with a cross on it, and turns presses and drags into a hue
 * and a saturation. The two directions are separate: the pointer goes through pick() to onPick,
 * while the cross moves when mark() is called, so whoever takes the pick has to call mark() for it
 * to show. mark() does not call onPick, so that answer starts no loop.
 */
#include "dialogs/hue_saturation_field.h"

#include "dialogs/color_levels.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

namespace velorin {
namespace {

// Lightness of the field: the pure colours.
constexpr int kFieldLuminance = 128;

} // namespace

HueSaturationField::HueSaturationField(QWidget* parent) : QWidget(parent) {
    setFixedSize(200, 160);
    setCursor(Qt::CrossCursor);
}

void HueSaturationField::mark(int hue, int saturation) {
    hue_ = hue;
    saturation_ = saturation;
    update();
}

void HueSaturationField::paintEvent(QPaintEvent*) {
    // The image depends on the size alone, so moving the cross redraws the field without computing
    // its colours again.
    if (image_.size() != size())
        image_ = renderField(size());
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    const int x = hue_ * (width() - 1) / kMaxHue;
    const int y = (kMaxLevel - saturation_) * (height() - 1) / kMaxLevel;
    painter.setPen(Qt::black);
    // The four arms stop two pixels from the centre, leaving the marked colour itself visible.
    painter.drawLine(x - 6, y, x - 2, y);
    painter.drawLine(x + 2, y, x + 6, y);
    painter.drawLine(x, y - 6, x, y - 2);
    painter.drawLine(x, y + 2, x, y + 6);
}

void HueSaturationField::mousePressEvent(QMouseEvent* event) {
    pick(event->position().toPoint());
}

void HueSaturationField::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().toPoint());
}

QImage HueSaturationField::renderField(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int saturation = kMaxLevel - scaleOnto(y, size.height(), kMaxLevel);
        for (int x = 0; x < size.width(); ++x) {
            const int hue = scaleOnto(x, size.width(), kMaxHue);
            image.setPixel(x, y, QColor::fromHsl(hue, saturation, kFieldLuminance).rgb());
        }
    }
    return image;
}

void HueSaturationField::pick(const QPoint& at) {
    if (onPick)
        onPick(scaleOnto(at.x(), width(), kMaxHue),
               kMaxLevel - scaleOnto(at.y(), height(), kMaxLevel));
}

} // namespace velorin
