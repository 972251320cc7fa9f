#include "dialogs/change_year_dialog.h"
