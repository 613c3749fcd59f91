#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/after_write.hpp"
#include "market/services/common/background_worker.hpp"
#include "market/services/sync/client_cycle.hpp"
#include "market/services/sync/sync_state.hpp"

namespace market::services {

// The shop computer's sync client over the process-wide database: one instance a process
// (`sync_client()`), used from the worker thread "sync" and from request threads at once.
//
// The worker, once started, runs a cycle when paired and waits IDLE after a success, the
// back-off after a failure (BACKOFF_FIRST doubling to BACKOFF_MOST) and UNPAIRED_POLL while
// not paired; every committed write (`after_write`) and every `kick` ends the wait at once,
// and a kick during a cycle makes another cycle follow it. Cycles, whoever starts them, run
// one at a time under the run lock.
class SyncClient {
 public:
  static constexpr std::chrono::milliseconds IDLE{20000};
  static constexpr std::chrono::milliseconds UNPAIRED_POLL{30000};
  static constexpr std::chrono::milliseconds BACKOFF_FIRST{5000};
  static constexpr std::chrono::milliseconds BACKOFF_MOST{120000};

  SyncClient();
  SyncClient(const SyncClient&) = delete;
  SyncClient& operator=(const SyncClient&) = delete;

  // The cloud address (`kv` "cloud_url", else the configured one), device token and device id.
  struct Config {
    std::string cloud_url, device_token, device_id;
  };
  Config config() const;
  bool paired() const;

  // Pairs this computer with the cloud at `address` by `code`: refuses an address that
  // `izinli_bulut` does not allow ("Sunucu adresi geçersiz: yalnızca Tavilor sunucusuna
  // bağlanılabilir") before any call, and a refusal of the cloud ("Eşleştirme başarısız:
  // {msg}"), both as core::BizError. Then, in one transaction under the run lock, moves the
  // local data to the cloud's organisation and branch when they differ (remap_local_data),
  // stores the pairing and restarts both cursors at "0"; sets the clock's node, starts the
  // worker and kicks it. Returns the cloud's pairing reply (with its token).
  nlohmann::json pair(const std::string& address, const std::string& code);
  // Forgets the pairing (token and device id emptied and committed); status "kapali".
  void unpair();

  // Connects the worker to `after_write` and starts it unless it runs; stops it.
  void start();
  void stop();
  void kick();

  // One cycle under the run lock: {skipped: true} when not paired, else {pushed, pulled}.
  // Throws what run_cycle throws; the state then already reads "cevrimdisi".
  nlohmann::json sync_once();

  const SyncState& state() const { return state_; }
  // The wait the worker chose after its last round.
  std::chrono::milliseconds last_wait() const { return last_wait_.load(); }

 private:
  std::chrono::milliseconds round();

  SyncState state_;
  std::mutex run_lock_;
  std::mutex hook_lock_;
  WriteHookRegistration hook_;
  std::atomic<std::chrono::milliseconds> backoff_{BACKOFF_FIRST};
  std::atomic<std::chrono::milliseconds> last_wait_{std::chrono::milliseconds(0)};
  BackgroundWorker worker_;
};

// The process-wide client.
SyncClient& sync_client();

}  // namespace market::services
