#pragma once

#include <QFrame>

namespace velorin {

// A panel with a raised bevel `bevelWidth` pixels wide (none for 0): light along the
// top and left edges, dark along the bottom and right, each edge a whole number of
// device pixels at any pixel ratio. It keeps QFrame's geometry: the bevel is its
// frame width.
class BevelPanel : public QFrame {
public:
    BevelPanel(QWidget* parent, int bevelWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velorin
