/*
 * Runs the push and then the pull over one cloud link and mirrors the outcome in the shared state.
 */
#include "market/services/sync/client_cycle.hpp"

#include <exception>

#include "market/core/time/utc_text.hpp"
#include "market/services/sync/client_pull.hpp"
#include "market/services/sync/client_push.hpp"
#include "market/services/sync/cloud_link.hpp"

namespace market::services {

CycleCounts run_cycle(db::Database& db, const CloudTarget& target, SyncState& state) {
  state.set_syncing();
  try {
    // Built inside the try, so that a failure here also marks the state as failed.
    const CloudLink cloud(target.base_url, target.device_token);
    CycleCounts counts;
    counts.pushed = push_changes(db, cloud, state);
    PullResult pulled = pull_changes(db, cloud);
    counts.pulled = pulled.pulled;
    counts.commands = std::move(pulled.commands);
    // Reached only after both directions succeeded.
    state.set_online(core::now_iso());
    return counts;
  } catch (const std::exception& e) {
    state.set_failed(e.what());
    throw;
  }
}

}  // namespace market::services
