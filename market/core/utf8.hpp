#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace market::core::utf8 {

// Text as Unicode code points. Every byte that does not start a well-formed UTF-8 sequence
// (stray continuation bytes, overlong forms, surrogates, values above U+10FFFF, sequences cut
// short) becomes one U+FFFD, so whatever comes back from `encode` is valid UTF-8 and can
// always be written into JSON.
std::u32string decode(std::string_view text);

// UTF-8 of `code_points`. Expects scalar values (as `decode` gives); anything else is
// written as U+FFFD.
std::string encode(std::u32string_view code_points);

// How many code points `decode` would give, without building them.
std::size_t length(std::string_view text);

// Unicode white space (as in the White_Space property, plus the information separators
// 1C–1F, which scanners send around codes).
bool is_space(char32_t c);

}  // namespace market::core::utf8
