/*
 * Books one stock movement on request, together with everything that depends on it. Product and
 * warehouse are resolved first, then the kind, the note and the signed quantity are checked, and
 * only after that are rows created. The movement, a possible write-off document, a new buying
 * price and the audit entry share the single commit at the end. The stock in the reply is read
 * after that commit.
 */
#include "market/services/stock/adjust.hpp"

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/stock/branch_warehouse.hpp"
#include "market/services/stock/write_off.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

// Kinds that take goods out for good: they force a negative quantity, require a note and may need
// a document.
bool is_write_off(const std::string& kind) {
  return kind == "fire" || kind == "imha";
}

// The booked quantity: the kind decides the sign, except for a correction.
std::int64_t signed_quantity(const AdjustRequest& request, const std::string& name) {
  // The result is in thousandths of a unit: 2 entered gives 2000 for `acilis` and -2000 for
  // `fire`, and entering -2 gives the same two results.
  const std::int64_t qty = quantity_of(request.qty, name + ": miktar");
  if (request.kind == "acilis") return qty < 0 ? -qty : qty;
  if (is_write_off(request.kind)) return qty > 0 ? -qty : qty;
  return qty;
}

}  // namespace

nlohmann::json adjust(Ctx& ctx, const AdjustRequest& request) {
  ctx.need("stock.manage");
  const db::RowPtr product =
      ctx.get(db::models::products(), request.product_id.value_or(""), "Ürün");
  const db::RowPtr warehouse = request.warehouse_id && !request.warehouse_id->empty()
                                   ? branch_warehouse(ctx, *request.warehouse_id)
                                   : default_warehouse(ctx);
  const std::string& kind = request.kind;
  // This has to precede signed_quantity, which would pass an unknown kind through with its sign as
  // entered.
  if (kind != "acilis" && kind != "duzeltme" && !is_write_off(kind)) {
    throw core::BizError("Geçersiz hareket türü");
  }
  const std::string& name = product->text("name");
  const std::int64_t qty = signed_quantity(request, name);
  if (is_write_off(kind) && core::trim(request.note).empty()) {
    throw core::BizError("Fire / imha için açıklama yazın");
  }
  if (qty == 0) throw core::BizError("Miktar girin");

  const std::int64_t cost =
      request.unit_cost != 0 ? request.unit_cost : product->integer("buy_price");
  const db::RowPtr move =
      ctx.create(db::models::stock_moves(), {{"product_id", product->id()},
                                             {"warehouse_id", warehouse->id()},
                                             {"qty", qty},
                                             {"kind", kind},
                                             {"unit_cost", cost},
                                             {"lot", core::trim(request.lot)},
                                             {"skt", core::trim(request.skt)},
                                             {"serials", nlohmann::json(request.serials)},
                                             {"date", core::now_local()},
                                             {"note", request.note},
                                             {"user_name", ctx.user_name}});
  // The document is made from the movement, so the movement must exist first; its `doc_id` then
  // links it to the document.
  if (is_write_off(kind) && product->text("takip") == "bku") {
    move->set("doc_id", create_write_off(ctx, *move)->id());
  }
  // A cost of 0 means none was given, so it must not overwrite the price.
  if (kind == "acilis" && request.unit_cost != 0) product->set("buy_price", request.unit_cost);
  ctx.audit("stok_" + kind, "products", product->id(),
            name + " " + units_text(qty) + " " + product->text("unit") + " " + request.note);
  ctx.db.commit();
  return {{"ok", true}, {"stock", stock_of(ctx, product->id(), warehouse->id())}};
}

}  // namespace market::services
