// STUB
#include "app/main_window.h"
namespace velorin {
void MoveCalendar(int) {}
void TFicha::BAnAntClick() {}
void TFicha::BMesAntClick() {}
void TFicha::BMesSigClick() {}
void TFicha::BAnSigClick() {}
}
