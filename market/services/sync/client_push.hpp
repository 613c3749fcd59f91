#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/db/database.hpp"
#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/cloud_link.hpp"
#include "market/services/sync/sync_state.hpp"

namespace market::services {

// The next batch to push: the rows of every synchronised table with `seq` above the push
// cursor, ascending by `seq`, at most PUSH_MAX and no more than keeps the push body below
// PUSH_BODY_LIMIT (always at least one row). Everything, the cursor included, is read in one
// read-only snapshot of `session` (which must not have run a statement yet), so a write
// committing meanwhile is either wholly in the batch or wholly after its last `seq`. The
// session ends with no transaction open.
struct PushBatch {
  nlohmann::json changes = nlohmann::json::array();  // {table, row} from `serialize`
  std::int64_t last_seq = 0;
  bool full = false;  // cut by PUSH_MAX or the body limit: more may follow at once
};
PushBatch read_push_batch(db::Session& session);

// Pushes every local change to the cloud, batch after batch, and returns the number of rows
// sent. After each accepted batch the cloud's clock value is absorbed and the cursor moves to
// the batch's last `seq` (committed); rows the cloud refused for a reason other than "stale"
// are logged and added to `state`, and are not sent again. Throws SyncFailure (the cursor of
// the failing batch stays) and db::DbError.
std::int64_t push_changes(db::Database& db, const CloudLink& cloud, SyncState& state);

}  // namespace market::services
