// Integers as the platform's settings and the year box read them, for both the
// settings layer and the dialogs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velorin {

// The platform's string-to-integer rule: leading blanks, then an optional single
// sign and decimal digits (-2147483647..2147483647), or "$" and at most eight
// significant hex digits taken as a 32-bit pattern; nothing may follow.
std::optional<std::int32_t> parseInteger(std::string_view text);

} // namespace velorin
