#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The pieces of receipt text, in printer bytes (code page 857, one byte a character).
namespace market::hw {

// An amount as the shared lira form writes it, with "TL" for the lira sign, which code page
// 857 lacks: "1.234,56 TL", "-0,05 TL".
std::string amount_text(std::int64_t kurus);

// A quantity in thousandths as a number of units in the shortest general form of at most six
// significant digits, "." as the point, no trailing zeros: 1000 → "1", 1500 → "1.5",
// 1250 → "1.25". Independent of the process locale.
std::string quantity_text(std::int64_t milli);

// The first `n` bytes of `bytes`.
std::string_view cut(std::string_view bytes, std::size_t n);

// `left` and `right` on one line of `width` characters, each line ending in LF. When `right`
// leaves room for a blank and at least one character of `left`, one line of exactly `width`:
// `left` cut to fit, then blanks, then `right`. Otherwise (`right` longer than width − 2)
// `left` cut to `width` on a line of its own, then `right` right-aligned on the next, split
// into lines of `width` when even it alone is longer. No line is ever wider than `width`
// (`width` at least 1).
std::string two_columns(std::string_view left, std::string_view right, std::size_t width);

}  // namespace market::hw
