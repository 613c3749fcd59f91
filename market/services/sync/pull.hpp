#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "market/db/session.hpp"

namespace market::services {

// The next page of changes for `device`: rows of its organisation with `seq` above `cursor`,
// of every branch for the tables every device receives (ORG_SHARED), else of its own branch
// only; at most PAGE of them in ascending `seq`, as {table, row} with `row` from `serialize`
// (so no `seq` and no secret column ever leaves). `session` (the request's, holding the device
// guard's bookkeeping) is committed first; the page is then read in a read-only transaction of
// the same session from one snapshot of the database, so a write that commits while the page
// is read is either wholly in it or wholly after its cursor. The session ends with no
// transaction open.
//
// Returns {changes, cursor: the last row's seq (or `cursor` when none), has_more: whether
// visible rows remain above that cursor, server_hlc: a fresh clock value, commands: the
// device's waiting remote-support commands, at most 20, oldest first, as {id, type, payload}}.
nlohmann::json server_pull(db::Session& session, const db::Row& device, std::int64_t cursor);

}  // namespace market::services
