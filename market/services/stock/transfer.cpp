/*
 * Turns a transfer request into pairs of stock movements. The two warehouses are resolved first
 * and bundled with one id, time and note. Each line then passes a quantity check and a
 * whole-warehouse stock check, is split into lot allocations, and each allocation is written as a
 * minus row and a plus row. Refusals are thrown, and the single commit stands after the last line,
 * so a refusal leaves it unreached.
 */
#include "market/services/stock/transfer.hpp"

#include <numeric>

#include "market/core/errors.hpp"
#include "market/core/security/uid.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/stock/branch_warehouse.hpp"
#include "market/services/trade/sale_input.hpp"
#include "market/services/trade/sale_lots.hpp"
#include "market/services/trade/sale_settings.hpp"

namespace market::services {
namespace {

// Holds references to the warehouse rows, so the row pointers in `transfer` must outlive it.
struct Route {
  const db::Row& from;
  const db::Row& to;
  std::string id, date, note;
};

core::BizError short_of_stock(const std::string& name) {
  return core::BizError(name + ": kaynak depoda yeterli stok yok");
}

// What the unexpired lots with stock cannot cover of `qty`.
std::int64_t uncovered(const std::vector<Lot>& lots, std::int64_t qty) {
  const std::string today = core::today();
  std::int64_t usable = 0;
  for (const Lot& lot : lots) {
    // A lot without an expiry counts as usable, and so does one that expires today. With an
    // expired lot of 5 and a good lot of 3, a `qty` of 4 leaves 4 - 3 = 1 uncovered.
    if (lot.qty > 0 && (lot.skt.empty() || lot.skt >= today)) usable += lot.qty;
  }
  return std::max<std::int64_t>(qty - usable, 0);
}

std::vector<Allocation> allocations(Ctx& ctx, const db::Row& product, const db::Row& from,
                                    const TransferLine& line, std::int64_t qty,
                                    bool negative_stock_allowed) {
  const std::string lot = core::trim(line.lot);
  // A named lot, or a product that does not track lots, takes the whole quantity as one allocation
  // without looking at the stored lots.
  if (!lot.empty() || !product.boolean("track_lot")) return {{lot, core::trim(line.skt), qty}};
  const std::vector<Lot> lots = lots_of(ctx, product.id(), from.id());
  if (!negative_stock_allowed && uncovered(lots, qty) > 0) {
    throw short_of_stock(product.text("name"));
  }
  return alloc_fefo(product, lots, qty, "", negative_stock_allowed);
}

db::Value branch_of(const db::Row& warehouse) {
  return warehouse.is_null("branch_id") ? db::Value() : db::Value(warehouse.text("branch_id"));
}

void move(Ctx& ctx, const Route& route, const db::Row& product, const Allocation& part) {
  // The two quantities cancel out: a part of 3 writes -3 at the source and 3 at the target, so the
  // sum over both warehouses stays the same.
  for (const auto& [warehouse, qty] :
       {std::pair<const db::Row&, std::int64_t>{route.from, -part.qty}, {route.to, part.qty}}) {
    ctx.create(db::models::stock_moves(), {{"product_id", product.id()},
                                           {"warehouse_id", warehouse.id()},
                                           {"branch_id", branch_of(warehouse)},
                                           {"qty", qty},
                                           {"kind", "transfer"},
                                           {"unit_cost", product.integer("buy_price")},
                                           {"lot", part.lot},
                                           {"skt", part.skt},
                                           {"doc_id", route.id},
                                           {"date", route.date},
                                           {"note", route.note},
                                           {"user_name", ctx.user_name}});
  }
}

}  // namespace

nlohmann::json transfer(Ctx& ctx, const TransferRequest& request) {
  ctx.need("stock.manage");
  const db::RowPtr from = branch_warehouse(ctx, request.from_id.value_or(""), "Kaynak depo");
  const db::RowPtr to = branch_warehouse(ctx, request.to_id.value_or(""), "Hedef depo");
  // Compares the ids of the resolved rows, not the texts of the request.
  if (from->id() == to->id()) throw core::BizError("Farklı iki depo seçin");
  const bool negative_stock_allowed = sale_settings(ctx).eksi_stok;
  const Route route{*from, *to, core::uid(), core::now_local(),
                    from->text("name") + " → " + to->text("name")};

  for (const TransferLine& line : request.lines) {
    const db::RowPtr product =
        ctx.get(db::models::products(), line.product_id.value_or(""), "Ürün");
    const std::string& name = product->text("name");
    const std::int64_t qty = quantity_of(line.qty, name + ": miktar");
    if (qty <= 0) continue;
    // Applies whatever the negative stock setting says; that setting matters only for the lots.
    // With 10 in stock, 4 of them expired, a line of 8 passes here and then lacks 2 in
    // `allocations`.
    if (stock_of(ctx, product->id(), from->id()) < qty) throw short_of_stock(name);
    for (const Allocation& part :
         allocations(ctx, *product, *from, line, qty, negative_stock_allowed)) {
      move(ctx, route, *product, part);
    }
  }
  // Written before the commit, so the audit entry belongs to the same unit of work as the
  // movements.
  ctx.audit("transfer", "warehouses", from->id(), route.note);
  ctx.db.commit();
  return {{"ok", true}};
}

}  // namespace market::services
