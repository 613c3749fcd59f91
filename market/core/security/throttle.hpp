#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace market::core {

// Lets each key through at most once per window: a key is admitted when it was never
// admitted, or when its last admission is at least `window_ms` old. A refused key does not
// renew its time. The caller supplies the time, so the throttle holds no clock of its own.
//
// Memory stays bounded by the keys admitted within the last window: once the table holds more
// than `prune_above` keys, admissions drop the keys whose window has passed (they would be
// admitted again anyway, so dropping them changes no answer).
//
// Thread-safe: the test and the update of one admission form one step under the throttle's
// own mutex.
class Throttle {
 public:
  Throttle(std::int64_t window_ms, std::size_t prune_above);

  // True when `key` may pass at `now_ms` (its time is then noted); false when it passed less
  // than the window ago.
  bool admit(const std::string& key, std::int64_t now_ms);

  // The number of keys the table holds.
  std::size_t size() const;

 private:
  void prune(std::int64_t now_ms);

  const std::int64_t window_ms_;
  const std::size_t prune_above_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, std::int64_t> last_;
};

}  // namespace market::core
