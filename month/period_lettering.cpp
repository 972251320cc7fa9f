// STUB: replaced by period lettering.
#include "app/main_window.h"
namespace velorin {
void ApplyPeriodLettering() {}
void TFicha::FdepocaClick() {}
}
