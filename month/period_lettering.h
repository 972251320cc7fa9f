// Period lettering: the grid's face follows the era of the year on show.
#pragma once

#include <QString>

#include <optional>

namespace velorin {

// The face of the era that holds `year` (1599 "Old English Text MT", 1600
// "ShelleyVolante BT", ... 2000 and later "Stop"); none for a year of 0 or less.
std::optional<QString> periodFaceName(int year);

class MonthGrid;

// Sets the face of `grid`'s font from the era of the year on show; a year of 0 or
// less changes nothing.
void applyPeriodLettering(MonthGrid& grid);

} // namespace velorin
