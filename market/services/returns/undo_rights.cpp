/*
 * Splits the permission check in two because the document's type is known only after reading it,
 * and reading has to wait until `begin_undo` holds the lock.
 */
#include "market/services/returns/undo_rights.hpp"

#include "market/db/session.hpp"

namespace market::services {

void begin_undo(Ctx& ctx) {
  ctx.need("sale.cancel");
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
}

bool is_purchase_side(const db::Row& doc) {
  const std::string& type = doc.text("doc_type");
  return type == "alis" || type == "alis_iade" || type == "tsiparis";
}

void need_undo_rights(const Ctx& ctx, const db::Row& doc) {
  if (is_purchase_side(doc)) ctx.need("purchase.make");
}

}  // namespace market::services
