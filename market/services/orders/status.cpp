/*
 * Sets the status of a quote or order by hand and commits it together with its audit entry. Only
 * the status word is checked, not the step from the old status to the new one. Lines, delivered
 * quantities and order_id stay as they are.
 */
#include "market/services/orders/status.hpp"

#include <algorithm>
#include <array>

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/orders/detail.hpp"
#include "market/services/orders/types.hpp"

namespace market::services {
namespace {

constexpr std::array<std::string_view, 7> STATUSES = {"acik",  "onaylandi", "reddedildi", "kismi",
                                                      "tamam", "donustu",   "iptal"};

}  // namespace

nlohmann::json set_status(Ctx& ctx, std::string_view doc_id, const std::string& status) {
  // Needs no stored data, so an unknown word is refused before the lock is taken.
  if (std::find(STATUSES.begin(), STATUSES.end(), status) == STATUSES.end()) {
    throw core::BizError("Geçersiz durum");
  }
  lock_order_writes(ctx);
  const db::RowPtr doc = ctx.get(db::models::documents(), doc_id, "Belge");
  const std::string& doc_type = doc->text("doc_type");
  if (!is_order_type(doc_type)) throw core::BizError("Bu belge teklif / sipariş değil");
  ctx.need(order_permission(doc_type));
  // This also decides whether the document can be edited: clear_lines accepts only acik and
  // onaylandi, so another status closes it to changes and going back reopens it.
  doc->set("status", status);
  ctx.audit(doc_type + "_durum", "documents", doc->id(), doc->text("no") + " → " + status);
  ctx.db.commit();
  return order_full(ctx, doc->id());
}

}  // namespace market::services
