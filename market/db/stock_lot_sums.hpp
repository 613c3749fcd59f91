#pragma once

#include <string_view>

namespace market::db {

class Session;

// `stock_lot_sums` holds, for every (product, warehouse, organisation, branch, lot, expiry)
// that has live stock movements, the sum of their `qty`: what summing the whole movement
// history would give, without reading it. Lot and expiry are "" where a movement has none,
// and branch is "" for a movement without branch.
//
// The database keeps it itself: triggers on `stock_moves` add and take back every
// inserted, changed, deleted or (un)marked-deleted movement inside the writing
// transaction, whoever writes (a sale, a raw statement, rows applied by sync). It is not
// synchronised; each database derives its own.
inline constexpr std::string_view STOCK_LOT_SUMS = "stock_lot_sums";

// Creates the table, its indexes and the triggers where missing, in the session's write
// transaction; a SQLite table of the first form (a rowid table) is dropped and created anew.
// A table created here is filled from the movements already stored, in the same
// transaction, so no movement is counted twice or missed. Part of `init_db`.
void ensure_stock_lot_sums(Session& session);

}  // namespace market::db
