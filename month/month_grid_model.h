// STUB: replaced by the grid's real model.
#pragma once
#include "month/date_core.h"
namespace velorin {
class MonthGridModel {
public:
    DateValue date = 0;
};
} // namespace velorin
