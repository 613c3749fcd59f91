#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace market::core {

// Recent failed attempts (sign-ins, reset requests) per key, in memory only. A key with
// `limit` failures inside the window is refused until the oldest of them ages out.
// Thread-safe: every check-and-prune and every append happens under one lock. Time comes
// from `wall_ms()`.
class FailureCounter {
 public:
  static constexpr std::int64_t WINDOW_MS = 600'000;
  static constexpr std::size_t CLEANUP_ABOVE = 20'000;
  static constexpr const char* REFUSAL = "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin.";

  // Drops the key's failures older than the window; throws core::HttpError 429 with REFUSAL
  // when at least `limit` remain.
  void check(const std::string& key, std::size_t limit);

  // Counts one failure now. When the table then holds more than CLEANUP_ABOVE keys, every
  // key whose newest failure is older than the window is removed.
  void fail(const std::string& key);

  // Forgets the key (a successful sign-in).
  void clear(const std::string& key);

  // Forgets every key and returns how many there were.
  std::size_t clear_all();

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<std::int64_t>> failures_;
};

}  // namespace market::core
