#include "dialogs/font_dialog.h"
