/*
 * Keeps a sliding window of timestamped failures per key and refuses a key that has too many.
 * Checking does not record anything: the caller checks first and reports a failure separately. Old
 * entries go when their key is checked, or in a sweep once the table has grown large.
 */
#include "market/core/security/failure_counter.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"

namespace market::core {

void FailureCounter::check(const std::string& key, std::size_t limit) {
  // A failure exactly WINDOW_MS old still counts: at 1,000,000 ms the bound is 400,000, and only
  // earlier entries are dropped.
  const std::int64_t oldest_counted = wall_ms() - WINDOW_MS;
  std::lock_guard guard(lock_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return;
  std::erase_if(it->second, [&](const Failure& f) { return f.at < oldest_counted; });
  if (it->second.size() >= limit) throw HttpError(429, REFUSAL);
}

void FailureCounter::fail(const std::string& key, const std::string& against) {
  const std::int64_t now = wall_ms();
  std::lock_guard guard(lock_);
  failures_[key].push_back({now, against});
  if (failures_.size() <= CLEANUP_ABOVE) return;
  std::erase_if(failures_, [&](const auto& entry) {
    // check can leave a key with an empty list, so emptiness is tested before back(), which is
    // undefined on an empty vector.
    return entry.second.empty() || entry.second.back().at < now - WINDOW_MS;
  });
}

void FailureCounter::forget(const std::string& key, const std::string& against) {
  std::lock_guard guard(lock_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return;
  std::erase_if(it->second, [&](const Failure& f) { return f.against == against; });
  if (it->second.empty()) failures_.erase(it);
}

void FailureCounter::clear(const std::string& key) {
  std::lock_guard guard(lock_);
  failures_.erase(key);
}

std::size_t FailureCounter::clear_all() {
  std::lock_guard guard(lock_);
  const std::size_t count = failures_.size();
  failures_.clear();
  return count;
}

}  // namespace market::core
