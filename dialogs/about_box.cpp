#include "dialogs/about_box.h"
