#include "month/period_lettering.h"

#include "app/main_window.h"

#include <QAction>
#include <QFont>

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

std::optional<QString> PeriodFaceName(int year) {
    if (year <= 0)
        return std::nullopt;
    for (const Era& era : kEras) {
        if (year <= era.lastYear)
            return QString::fromLatin1(era.face);
    }
    return std::nullopt;
}

void ApplyPeriodLettering() {
    // Only the face: size, colour and style stay.
    if (const auto face = PeriodFaceName(Ficha->Calendario->Year()))
        Ficha->Calendario->SetFontName(*face);
}

void TFicha::FdepocaClick() {
    // The flag, not the item's check mark, says which way to switch: a checkable
    // action has already flipped its mark by the time its handler runs.
    if (PeriodLetteringOn) {
        Fdepoca->setChecked(false);
        CamFuen->setEnabled(true);
        Calendario->SetFontName(SavedFontName);
    } else {
        SavedFontName = Calendario->font().family().left(31);
        Fdepoca->setChecked(true);
        CamFuen->setEnabled(false);
        ApplyPeriodLettering();
    }
    PeriodLetteringOn = !PeriodLetteringOn;
}

} // namespace velorin
