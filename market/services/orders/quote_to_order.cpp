/*
 * Converts a quote by rebuilding it as an OrderRequest and handing that to write_order, so the
 * order passes the same checks and amount calculation as one entered directly. The lock, the
 * checks on the quote, the new order and the update of the quote share one transaction, which ends
 * in a single commit.
 */
#include "market/services/orders/quote_to_order.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/orders/detail.hpp"
#include "market/services/orders/save.hpp"
#include "market/services/orders/types.hpp"

namespace market::services {
namespace {

// Thousandths written as units with three decimals, which read back exactly as they were.
std::string units_of(std::int64_t qty_milli) {
  const std::string sign = qty_milli < 0 ? "-" : "";
  // Negating in unsigned arithmetic also gives the right magnitude for the lowest 64-bit value,
  // where a signed negation would overflow.
  const std::uint64_t magnitude = qty_milli < 0 ? 0 - static_cast<std::uint64_t>(qty_milli)
                                                : static_cast<std::uint64_t>(qty_milli);
  std::string fraction = std::to_string(magnitude % 1000);
  // Restores the leading zeros that to_string drops: 1050 leaves the remainder 50, which becomes
  // "050" and gives "1.050". Without them it would read as 1.50.
  fraction.insert(0, 3 - fraction.size(), '0');
  return sign + std::to_string(magnitude / 1000) + "." + fraction;
}

// Copies only what the order takes over from the quote. Name, unit, kdv_rate and cost are not
// passed on, because write_order reads them afresh from the product, so the order's total can
// differ from the quote's if the product's rate has changed since.
OrderRequest order_of(Ctx& ctx, const db::Row& quote) {
  OrderRequest request;
  request.doc_type = "siparis";
  request.party_id = quote.text("party_id");
  if (!quote.is_null("due_date")) request.due_date = quote.text("due_date");
  request.note = quote.text("no") + " numaralı tekliften";
  for (const db::RowPtr& line : ctx.q(db::models::doc_lines(), false)
                                    .where("doc_id", quote.id())
                                    .order_by("sort")
                                    .order_by("created_at")
                                    .all()) {
    if (line->is_null("product_id")) continue;
    // write_order expects units, so the stored 2500 travels as "2.500"; passed raw, it would be
    // read as 2500 units. The quote's price is sent explicitly, which keeps the product's current
    // price from replacing it.
    request.lines.push_back({line->text("product_id"), units_of(line->integer("qty")),
                             line->integer("price"), line->floating("discount_pct")});
  }
  return request;
}

}  // namespace

nlohmann::json quote_to_order(Ctx& ctx, std::string_view quote_id) {
  ctx.need("sale.make");
  lock_order_writes(ctx);
  const db::RowPtr quote = ctx.get(db::models::documents(), quote_id, "Teklif");
  if (quote->text("doc_type") != "teklif") {
    throw core::BizError("Yalnızca teklif siparişe çevrilir");
  }
  // Either sign is enough. set_status can move a converted quote to another status but leaves
  // order_id alone, so the second test still stops a repeat conversion.
  if (quote->text("status") == "donustu" ||
      (!quote->is_null("order_id") && !quote->text("order_id").empty())) {
    throw core::BizError("Bu teklif zaten dönüştürülmüş, yeniden siparişe çevrilemez");
  }
  // A quote may be saved with just a free party name, but an order needs a stored party.
  if (quote->is_null("party_id") || quote->text("party_id").empty()) {
    throw core::BizError("Siparişe çevirmek için teklife cari seçin");
  }
  // write_order does not commit, so the two changes to the quote below join the same transaction
  // as the order.
  const db::RowPtr order = write_order(ctx, order_of(ctx, *quote));
  quote->set("status", "donustu");
  quote->set("order_id", order->id());
  ctx.db.commit();
  return order_full(ctx, order->id());
}

}  // namespace market::services
