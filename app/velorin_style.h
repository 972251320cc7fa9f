#pragma once

#include <QProxyStyle>

namespace velorin {

// The desktop's style with the program's own timings, with push buttons in the
// square bevels of the window's panels, with the standard icons that a window asks
// for when it is built but seldom shows made only when first drawn, and with the
// menu bar's item shown while the keys move along the bar.
class VelorinStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace velorin
