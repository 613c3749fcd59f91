#pragma once

#include <cstdint>
#include <string>

namespace market::core {

// The UTC instant `ms` (milliseconds since the Unix epoch) as "YYYY-MM-DDTHH:MM:SS.mmmZ".
// Requires an instant between the years 0 and 9999.
std::string iso_utc(std::int64_t ms);

// The current instant of `wall_ms()` in the form of `iso_utc`: the text of every
// `created_at` and `updated_at`. Safe to call from any thread.
std::string now_iso();

}  // namespace market::core
