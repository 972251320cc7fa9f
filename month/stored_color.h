// The stored colour value: 0 or more is RGB laid out as 0x00BBGGRR (red in the
// low byte); a negative value names a system colour by the index in its low byte.
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

namespace velorin {

using StoredColor = std::int32_t;

inline constexpr StoredColor kDefaultGridColor = 16579836; // 0xFCFCFC

// The colour it paints as now; a system colour follows the application palette.
QColor toQColor(StoredColor color);
// The palette role a system colour paints as; none for an RGB colour.
std::optional<QPalette::ColorRole> systemColorRole(StoredColor color);
// An RGB StoredColor (0x00BBGGRR) from a QColor; alpha is dropped.
StoredColor fromQColor(const QColor& color);

} // namespace velorin
