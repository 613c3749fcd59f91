#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Readers of the loosely typed numbers a sales screen sends, shared by sales and payments.
namespace market::services {

// A whole number of kuruş (or a count) from a request value, as core::integer_part reads it
// (a fraction cut off, integer text accepted), except that null and a blank text give
// nullopt. Anything else throws std::invalid_argument or std::overflow_error, which end the
// request with the generic failure reply.
std::optional<std::int64_t> integer_or_none(const nlohmann::json& value);

// A quantity in thousandths written in units in the shortest general form with up to six
// significant digits and no trailing zeros: 2000 → "2", 1500 → "1.5", 250 → "0.25".
std::string units_text(std::int64_t qty_milli);

}  // namespace market::services
