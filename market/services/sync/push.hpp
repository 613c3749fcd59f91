#pragma once

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/session.hpp"

namespace market::services {

// Applies the changes a paired shop computer sends (`changes`: a list of {table, row}) for
// `device` (its `devices` row, org_id and branch_id set) and commits them with whatever else
// the session holds (the device guard's bookkeeping), under the organisation's write lock.
// Only the first PUSH_MAX changes are read. Each change is refused by itself, with the first
// reason that applies, in this order:
//   "invalid"      not an object, a table outside sync, no `id`, a value its column cannot
//                  hold (see decode_row), or a new row without a required column
//   "foreign_ref"  another organisation's `org_id`; a `branches` row other than the
//                  device's; a row of a table that is not organisation-wide whose `branch_id`
//                  is not the device's branch; a stored row of another organisation; a stored
//                  row (of a table that is not organisation-wide) whose stored `branch_id` is
//                  not both the incoming one and the device's branch. Instalments and cheques
//                  are the exception: a stored row of the organisation may be changed from
//                  any branch as long as the incoming `branch_id` keeps the stored one, since
//                  a collection in one shop settles debts of another.
//   "bad_hlc"      a clock value that is not valid
//   "clock_skew"   milliseconds more than MAX_SKEW_MS ahead of the cloud's wall clock
//   "read_only"    a `users` row with role "superadmin", or a new one with role "owner"
//   "stale"        a stored copy with an equal or larger clock value
// Users rows are adjusted first: `password_hash` is dropped; a new user whose e-mail any
// user already has gets a null e-mail; a stored user keeps its e-mail, an owner also its
// role, permissions, activity, deletion and branch, and nobody is promoted to owner. The clock
// absorbs the value of every change that reached the last-writer-wins comparison. Every
// refused change is logged on "market.sync" with its table, id and reason (no values).
//
// Returns {accepted: number applied, rejected: [{table, id, reason}] in request order,
// server_hlc: a clock value issued after the commit}. Throws DbError when the database fails;
// the transaction is then rolled back.
nlohmann::json server_push(db::Session& session, const db::Row& device,
                           const nlohmann::json& changes);

}  // namespace market::services
