#pragma once

namespace velorin {

// The logical dots per inch (vertical) that point sizes convert through: the
// primary screen's, or 96 with no screen.
double screenDpi();

} // namespace velorin
