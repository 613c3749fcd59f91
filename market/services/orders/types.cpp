/*
 * Maps the order document types to titles and permissions, and provides the lock that changes,
 * status updates and quote conversion take before reading.
 */
#include "market/services/orders/types.hpp"

namespace market::services {

bool is_order_type(std::string_view doc_type) {
  return doc_type == "teklif" || doc_type == "siparis" || doc_type == "tsiparis";
}

// For an unknown type the result views the caller's own string and lasts no longer than it.
std::string_view order_title(std::string_view doc_type) {
  if (doc_type == "teklif") return "Teklif";
  if (doc_type == "siparis") return "Müşteri siparişi";
  if (doc_type == "tsiparis") return "Tedarikçi siparişi";
  return doc_type;
}

// Unknown types fall to sale.make too, so callers check is_order_type first.
std::string_view order_permission(std::string_view doc_type) {
  return doc_type == "tsiparis" ? "purchase.make" : "sale.make";
}

void lock_order_writes(Ctx& ctx) {
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
}

}  // namespace market::services
