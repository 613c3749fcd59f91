#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace market::services {

// What the shop computer's sync client last did, for the status page and diagnostics.
// Every member is safe from any thread (one mutex); readers get a consistent copy.
class SyncState {
 public:
  static constexpr std::size_t ERROR_CHARS = 300;
  // Rows refused by the cloud that are kept on show, newest last.
  static constexpr std::size_t REFUSED_KEPT = 50;

  // "kapali": not paired (also the initial state).
  void set_off();
  // The initial state, for a new pairing: nothing of an earlier one is shown.
  void reset();
  // "senkronize ediliyor": a cycle has begun.
  void set_syncing();
  // "cevrimici": the cycle succeeded at `now_iso`; the error is cleared.
  void set_online(const std::string& now_iso);
  // "cevrimdisi" with the first ERROR_CHARS characters of `error`.
  void set_failed(const std::string& error);
  // Rows in the batch being pushed; 0 once it was accepted.
  void set_pending(std::int64_t rows);
  // A row the cloud refused for good (reason other than "stale").
  void add_refused(const std::string& table, const std::string& id, const std::string& reason);

  std::string status() const;
  // {status, last_ok (text or null), last_error, pending, refused: [{table, id, reason}]}.
  nlohmann::json to_json() const;

 private:
  struct Refused {
    std::string table, id, reason;
  };
  mutable std::mutex lock_;
  std::string status_ = "kapali";
  std::optional<std::string> last_ok_;
  std::string last_error_;
  std::int64_t pending_ = 0;
  std::deque<Refused> refused_;
};

}  // namespace market::services
