// STUB: replaced by the appearance commands.
#include "app/main_window.h"
namespace velorin {
void TFicha::CamFuenClick() {}
void TFicha::DfuentesApply() {}
void TFicha::Color1Click() {}
void TFicha::OcLogoClick() {}
void TFicha::RegulaTamClick() {}
}
