/*
 * Turns text into a 32-bit integer, or nothing when it does not fit the form. Leading spaces are
 * dropped, then a "$" picks the hex reader and anything else the decimal one, which alone takes a
 * sign. Both must consume the whole rest, so a trailing space fails.
 */
#include "platform/integer_text.h"

#include <cstdint>
#include <limits>

namespace velorin {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Leading zeros are not counted: $0000000001 gives 1, while $100000000, with nine
        // significant digits, fails before the shift can drop its top bits.
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        pattern = pattern << 4 | std::uint32_t(digit);
    }
    return static_cast<std::int32_t>(pattern); // $FFFFFFFF is -1
}

std::optional<std::int32_t> parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0; // [0, kMax]
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit is checked after each digit, so this is at most 2147483647 * 10 + 9, which 64
        // bits hold however long the text.
        value = value * 10 + (c - '0');
        if (value > kMax)
            return std::nullopt; // so -2147483648 fails too
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    if (text.front() == '$')
        return parseHex(text.substr(1));
    return parseDecimal(text);
}

} // namespace velorin
