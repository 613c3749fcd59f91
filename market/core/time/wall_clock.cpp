/*
 * Supplies the current time from a per-thread held value, else a replaceable source, else the
 * system clock.
 */
#include "market/core/time/wall_clock.hpp"

#include <chrono>
#include <mutex>
#include <optional>

namespace market::core {
namespace {

std::mutex source_lock;
std::function<std::int64_t()> source;
thread_local std::optional<std::int64_t> held_ms;

std::int64_t system_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::int64_t wall_ms() {
  if (held_ms) return *held_ms;
  std::function<std::int64_t()> current;
  {
    std::lock_guard guard(source_lock);
    // Copied so that the source runs without the lock and may itself call `set_wall_clock`.
    current = source;
  }
  return current ? current() : system_ms();
}

void set_wall_clock(std::function<std::int64_t()> replacement) {
  std::lock_guard guard(source_lock);
  source = std::move(replacement);
}

HeldTime::HeldTime() : outermost_(!held_ms) {
  // `held_ms` is still empty here, so this reads the running clock.
  if (outermost_) held_ms = wall_ms();
}

HeldTime::~HeldTime() {
  if (outermost_) held_ms.reset();
}

}  // namespace market::core
