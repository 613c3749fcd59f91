#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "market/db/database.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/cloud_link.hpp"

namespace market::services {

// Applies one pulled page (`changes`, a list of {table, row}) in `session` with its
// `sync_apply` flag set, by the same codec and last-writer-wins rule as the cloud's push:
// changes of a table outside sync, with no id, with a value their column cannot hold or
// (for a new row) without a required column are skipped and logged; a row whose stored `hlc`
// is greater than or equal to the incoming one is left alone. The clock absorbs every applied
// row's `hlc`. Nothing is committed; returns the number of rows applied.
std::int64_t apply_pulled(db::Session& session, const nlohmann::json& changes);

// The remote-support commands of the last page that carried any.
struct PullResult {
  std::int64_t pulled = 0;
  nlohmann::json commands = nlohmann::json::array();
};

// Pulls page after page from the pull cursor until the cloud has no more; each page's rows
// and the new cursor are committed in one transaction. Throws SyncFailure (the page that
// failed is fetched again next time) and db::DbError.
PullResult pull_changes(db::Database& db, const CloudLink& cloud);

}  // namespace market::services
