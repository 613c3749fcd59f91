#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace market::http {

// Compact JSON text of `value`: byte for byte what
// `value.dump(-1, ' ', false, error_handler_t::replace)` writes, only faster. No spaces, no
// line breaks; object members in the container's order (sorted for `nlohmann::json`,
// insertion order for `nlohmann::ordered_json`); text other than UTF-8 is not escaped.
// Strings that are not valid UTF-8 come out with nlohmann's own U+FFFD replacements;
// doubles (NaN and infinities as null) and binary values are formatted by nlohmann itself.
// Never throws for any content (only std::bad_alloc); pure, independent of the process
// locale, safe from any thread for a value no other thread changes meanwhile.
std::string json_text(const nlohmann::json& value);
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace market::http
