#pragma once

#include <QProxyStyle>

namespace velorin {

// The desktop's style with the program's own timings, and with the standard icons
// that a window asks for when it is built but seldom shows made only when first
// drawn.
class VelorinStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

} // namespace velorin
