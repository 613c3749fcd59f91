/*
 * Keeps one JSON object in process memory behind one mutex. An update first filters the incoming
 * changes into a local object, then merges that into the shared state under the lock; readers get
 * copies, so no reference to the shared object leaves this code.
 */
#include "market/hw/display/display_state.hpp"

#include <array>
#include <mutex>

#include "market/core/time/wall_clock.hpp"

namespace market::hw {
namespace {

// "at" is not listed, so a value sent for it is ignored.
constexpr std::array<const char*, 5> KEYS{"lines", "total", "discount", "message", "shop"};

nlohmann::json initial_state() {
  return {{"lines", nlohmann::json::array()},
          {"total", 0},
          {"discount", 0},
          {"message", ""},
          {"at", 0}};
}

std::mutex state_lock;
nlohmann::json state = initial_state();

}  // namespace

nlohmann::json set_display_state(const nlohmann::json& changes) {
  // Copied before the lock: a large basket is not copied while readers wait.
  nlohmann::json taken = nlohmann::json::object();
  if (changes.is_object()) {
    for (const char* key : KEYS) {
      const auto value = changes.find(key);
      if (value != changes.end()) taken[key] = *value;
    }
  }
  // Milliseconds to seconds with the fraction kept: 1500 becomes 1.5.
  const double at = static_cast<double>(core::wall_ms()) / 1000.0;
  std::lock_guard guard(state_lock);
  for (auto& [key, value] : taken.items()) state[key] = std::move(value);
  state["at"] = at;
  // The copy is made before the guard is released.
  return state;
}

nlohmann::json get_display_state() {
  std::lock_guard guard(state_lock);
  return state;
}

void reset_display_state() {
  std::lock_guard guard(state_lock);
  state = initial_state();
}

}  // namespace market::hw
