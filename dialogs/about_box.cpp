#include "dialogs/about_box.h"
#include "app/main_window.h"
void velorin::TFicha::Acercade1Click() {}
void velorin::TFicha::LogotipoDblClick() {}
