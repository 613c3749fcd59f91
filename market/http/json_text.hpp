#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"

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

// Compact JSON text of `rows` as a list of objects, each row as `db::Row::to_json` gives it:
// byte for byte json_text of that list, written straight from the rows' values, so that a
// long list of records never becomes a tree of JSON values first. Same guarantees as above.
std::string rows_json_text(const std::vector<db::RowPtr>& rows);

}  // namespace market::http
