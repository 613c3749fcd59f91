/*
 * Builds the document row for one stock movement, copying the date, warehouse and note from it,
 * and leaves the commit to the caller.
 */
#include "market/services/stock/write_off.hpp"

#include "market/db/models/transactions.hpp"

namespace market::services {

db::RowPtr create_write_off(Ctx& ctx, const db::Row& move) {
  // A movement id beginning "3f9a1c2e77" gives the number "D-3f9a1c2e". Without a user in the
  // context, `user_id` is null.
  return ctx.create(db::models::documents(),
                    {{"doc_type", "deaktivasyon"},
                     {"no", "D-" + move.id().substr(0, 8)},
                     {"date", move.text("date")},
                     {"warehouse_id", move.text("warehouse_id")},
                     {"user_id", ctx.user_id ? db::Value(*ctx.user_id) : db::Value()},
                     {"user_name", ctx.user_name},
                     {"note", move.text("note")},
                     {"bku_status", "bekliyor"},
                     {"party_name", move.text("kind") == "fire" ? "FIRE" : "IMHA"}});
}

}  // namespace market::services
