#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Whole days between calendar dates, for due dates and interest. Pure, safe from any thread.
namespace market::services {

// Days from 1970-01-01 to the date `text` (YYYY-MM-DD), negative before it; std::nullopt
// when `text` is not a calendar date (`is_iso_date`).
std::optional<std::int64_t> day_number(std::string_view text);

}  // namespace market::services
