#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/database.hpp"
#include "market/services/sync/sync_state.hpp"

namespace market::services {

// The cloud a shop computer exchanges rows with.
struct CloudTarget {
  std::string base_url;  // without a trailing "/"
  std::string device_token;
};

struct CycleCounts {
  std::int64_t pushed = 0;
  std::int64_t pulled = 0;
  // The remote-support commands the cloud handed out in this cycle's pull.
  nlohmann::json commands = nlohmann::json::array();
};

// One exchange of the shop computer's database `db` with `target`: push every local change,
// then pull every change of the cloud. `state` reads "senkronize ediliyor" while it runs,
// then "cevrimici" with the time, or "cevrimdisi" with the failure's text before the failure
// goes on to the caller, whoever called (the worker, a request, a test harness). Takes no
// lock: the caller lets one cycle run at a time on a database. Throws SyncFailure and
// db::DbError; whatever was committed before the failure (whole batches and pages with their
// cursors) stays.
CycleCounts run_cycle(db::Database& db, const CloudTarget& target, SyncState& state);

}  // namespace market::services
