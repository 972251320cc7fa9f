#include "dialogs/color_dialog.h"
