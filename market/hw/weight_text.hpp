#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace market::hw {

// The weight in a counter scale's answer, in grams (thousandths of a kilogram), or nullopt
// when it holds none. The text is cut into lines at CR, LF, STX and ETX; the last line with
// a number wins, among the stable lines (containing "ST" but not "US", in any case) when
// there are any. A line's last number counts: an optional sign, digits, an optional
// fraction after "." or ",", and an optional unit: "g" or "G" means grams, anything else
// kilograms. The value is rounded half to even to whole grams; a negative reading stays
// negative, and a number too large for 64 bits is passed over like a line without one.
// Never throws.
std::optional<std::int64_t> parse_weight(std::string_view text);

}  // namespace market::hw
