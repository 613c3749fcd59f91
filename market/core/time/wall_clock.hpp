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

// While it lives, `wall_ms()` on the constructing thread keeps the value it had when the
// scope began, so a computation that reads the date and time several times (a page of figures
// around midnight) sees one moment. Other threads keep the running clock. An inner scope
// inside an outer one keeps the outer moment. Must be destroyed on the thread that made it.
class HeldTime {
 public:
  HeldTime();
  ~HeldTime();
  HeldTime(const HeldTime&) = delete;
  HeldTime& operator=(const HeldTime&) = delete;

 private:
  bool outermost_;
};

}  // namespace market::core
