/*
 * Keeps the last admission time of each key in one map that only admissions change.
 */
#include "market/core/security/throttle.hpp"

#include <iterator>

namespace market::core {

Throttle::Throttle(std::int64_t window_ms, std::size_t prune_above)
    : window_ms_(window_ms), prune_above_(prune_above) {}

bool Throttle::admit(const std::string& key, std::int64_t now_ms) {
  std::lock_guard guard(lock_);
  const auto found = last_.find(key);
  // With a window of 1000, a key admitted at 5000 is refused at 5999 and admitted at 6000.
  if (found != last_.end() && now_ms - found->second < window_ms_) return false;
  last_[key] = now_ms;
  if (last_.size() > prune_above_) prune(now_ms);
  return true;
}

std::size_t Throttle::size() const {
  std::lock_guard guard(lock_);
  return last_.size();
}

// Takes no lock itself: admit already holds the mutex, which is not recursive.
void Throttle::prune(std::int64_t now_ms) {
  for (auto it = last_.begin(); it != last_.end();) {
    it = now_ms - it->second >= window_ms_ ? last_.erase(it) : std::next(it);
  }
}

}  // namespace market::core
