// Lets QtTest tables carry grid cells and print them when a comparison fails.
#pragma once

#include "month/month_grid_model.h"

#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(velorin::GridCell)

namespace velorin {

inline char* toString(const GridCell& cell) {
    return QTest::toString(QStringLiteral("(%1, %2)").arg(cell.column).arg(cell.row));
}

inline char* toString(const YearMonth& month) {
    return QTest::toString(QStringLiteral("%1-%2").arg(month.year).arg(month.month));
}

} // namespace velorin
