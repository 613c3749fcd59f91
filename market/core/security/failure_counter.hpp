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

  // Counts one failure now. `against` names what the failure was aimed at (the account a
  // caller address tried), so that `forget` can later drop just those. When the table then
  // holds more than CLEANUP_ABOVE keys, every key whose newest failure is older than the
  // window is removed.
  void fail(const std::string& key, const std::string& against = "");

  // Forgets the key's failures aimed at `against` (a caller address that has just signed in
  // to that account); its failures against anything else keep counting.
  void forget(const std::string& key, const std::string& against);

  // Forgets the key (a successful sign-in to the account it names).
  void clear(const std::string& key);

  // Forgets every key and returns how many there were.
  std::size_t clear_all();

 private:
  struct Failure {
    std::int64_t at;
    std::string against;
  };

  std::mutex lock_;
  std::map<std::string, std::vector<Failure>> failures_;
};

}  // namespace market::core
