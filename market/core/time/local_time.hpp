#pragma once

#include <cstdint>
#include <string>

namespace market::core {

// Business time is the shop's wall clock in Europe/Istanbul (from the IANA database, so a
// future change of the zone's rules needs only new tzdata). Both read `wall_ms()`.

// The current Istanbul time as "YYYY-MM-DDTHH:MM:SS" (no fraction, no offset).
std::string now_local();

// The current Istanbul date as "YYYY-MM-DD".
std::string today();

// The Istanbul wall-clock time of `utc_ms` (milliseconds since the Unix epoch) as
// "YYYY-MM-DDTHH:MM:SS".
std::string local_time_of(std::int64_t utc_ms);

}  // namespace market::core
