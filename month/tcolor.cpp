// STUB
#include "month/tcolor.h"
namespace velorin {
// Packs colours with red in the lowest byte: pure blue is 0xFF0000.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor FromQColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }
}
