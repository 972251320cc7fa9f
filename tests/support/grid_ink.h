// Reading what a grid cell shows on screen.
#pragma once

#include "month/month_grid.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace velorin::testing {

// The longest run of dark pixels along any pixel row of the grid cell (column,
// row), read off the whole of `window`: there the grid is painted away from the
// origin, as on screen, where a grab of the grid alone paints it at the origin.
inline int widestInkInCell(QWidget& window, const MonthGrid& grid, int column, int row) {
    const QImage image = window.grab().toImage();
    const QRect cell = grid.cellRect(column, row).translated(grid.mapTo(&window, QPoint(0, 0)));
    int widest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        int run = 0;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            run = QColor(image.pixel(x, y)).lightness() < 128 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

} // namespace velorin::testing
