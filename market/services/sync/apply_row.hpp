#pragma once

#include <string_view>

#include "market/db/row.hpp"
#include "market/db/schema/table.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/row_codec.hpp"

// Last writer wins: how a received copy of a row meets the stored one, on the cloud for
// pushes and on the shop computer for pulls.
namespace market::services {

enum class Applied { ok, stale };

// Applies `fields` (from decode_row, with `id` and `hlc`) to `stored`, the row of `table`
// with that id or nullptr. Without a stored row a new one is made from the fields (columns
// not sent take their defaults), queued in `session` and left in `stored`: ok. A stored row
// whose `hlc` is greater than or equal to the incoming one (as text; absent counts as empty)
// is left alone: stale. Otherwise every field but the table's secret columns is assigned:
// ok. The caller must hold the session's `sync_apply` flag, so that the flush keeps the
// received `hlc` and `updated_at`, and must have checked `missing_required` for a new row.
// Nothing is flushed here.
Applied apply_row(db::Session& session, const db::Table& table, const SyncFields& fields,
                  db::RowPtr& stored);

}  // namespace market::services
