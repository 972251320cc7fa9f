// The colour dialog's bar of luminances.
#pragma once

#include <QWidget>

#include <functional>

namespace velorin {

// Lightness of the current hue and saturation, white at the top, black at the
// bottom, with an arrow beside it at the colour being made. A press or a drag
// picks the luminance under the pointer.
class LuminanceBar : public QWidget {
public:
    explicit LuminanceBar(QWidget* parent = nullptr);

    std::function<void(int luminance)> onPick;

    // Shades the bar from `hue` and `saturation` and moves the arrow to `luminance`.
    void mark(int hue, int saturation, int luminance);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(const QPoint& at);

    int hue_ = 0;
    int saturation_ = 0;
    int luminance_ = 0;
};

} // namespace velorin
