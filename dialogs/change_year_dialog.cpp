#include "dialogs/change_year_dialog.h"
#include "app/main_window.h"
void velorin::TFicha::Cambiarao1Click() {}
