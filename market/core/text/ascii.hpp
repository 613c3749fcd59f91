#pragma once

#include <string>
#include <string_view>

namespace market::core {

// ASCII-only comparisons and case folding for protocol words (header names, methods, hosts),
// independent of the process locale.
bool equals_ignoring_case(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);
// `text` without leading and trailing ASCII white space (blank, tab, CR, LF, FF, VT).
std::string trim(std::string_view text);

}  // namespace market::core
