#include "month/period_lettering.h"

#include "month/month_grid.h"

#include <array>
#include <climits>

namespace velorin {
namespace {

struct Era {
    int lastYear;
    const char* face;
};

// By the last year of each era, in order; the first row that holds the year wins.
constexpr std::array<Era, 7> kEras{{
    {1599, "Old English Text MT"},
    {1799, "ShelleyVolante BT"},
    {1899, "StageCoach"},
    {1959, "Steamer"},
    {1979, "Parade"},
    {1999, "Stylus"},
    {INT_MAX, "Stop"},
}};

} // namespace

std::optional<QString> periodFaceName(int year) {
    if (year <= 0)
        return std::nullopt;
    for (const Era& era : kEras) {
        if (year <= era.lastYear)
            return QString::fromLatin1(era.face);
    }
    return std::nullopt;
}

void applyPeriodLettering(MonthGrid& grid) {
    // Only the face: size, colour and style stay.
    if (const auto face = periodFaceName(grid.year()))
        grid.setFontName(*face);
}

} // namespace velorin
