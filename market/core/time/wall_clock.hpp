#pragma once

#include <cstdint>
#include <functional>

namespace market::core {

// The one source of "now" for the whole program, in milliseconds since the Unix epoch (UTC).
// Everything that reads the time (clock stamps, dates, throttles, waits) goes through it, so
// tests can move time. Safe to call from any thread.
std::int64_t wall_ms();

// Replaces the source of `wall_ms`; an empty function restores the system clock. Tests use it;
// the source must itself be safe to call from any thread.
void set_wall_clock(std::function<std::int64_t()> source);

}  // namespace market::core
