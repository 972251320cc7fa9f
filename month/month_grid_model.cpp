#include "month/month_grid_model.h"
