// The colour dialog's field of hues and saturations.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace velorin {

// Hue across (0 at the left), saturation up (full at the top), at mid lightness,
// with a cross on the colour being made. A press or a drag picks the colour under
// the pointer.
class HueSaturationField : public QWidget {
public:
    explicit HueSaturationField(QWidget* parent = nullptr);

    std::function<void(int hue, int saturation)> onPick;

    // Moves the cross to `hue` and `saturation`.
    void mark(int hue, int saturation);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static QImage renderField(const QSize& size);
    void pick(const QPoint& at);

    QImage image_;
    int hue_ = 0;
    int saturation_ = 0;
};

} // namespace velorin
