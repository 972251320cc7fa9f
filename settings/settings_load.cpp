// STUB: replaced by the settings load and save of the main window.
#include "app/main_window.h"
namespace velorin {
void TFicha::LoadSettings() {}
void TFicha::SaveSettings() {}
}
