/*
 * Carries a sale line from request to rows in two passes. `price_line` reads quantity and price,
 * runs the refusals and returns a `PricedLine`; `write_line` then takes off the campaign share,
 * splits the quantity into lots and creates the document line and its stock movements. The lots
 * and verified codes travel inside the `PricedLine`, so the second pass reads neither again.
 */
#include "market/services/trade/sale_lines.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/sale_input.hpp"
#include "market/services/trade/sale_lots.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The list price stands in only for a missing or blank price. A sent 0 stays 0, which
// `check_price` treats as below any positive list price.
std::int64_t charged_price(const SaleLine& line, const std::string& name, std::int64_t list_price) {
  return integer_or_none(line.price, name + ": fiyat").value_or(list_price);
}

// With a list price of 1000 and a label price of 1200, a price of 900 needs the `sale.discount`
// permission, 1000 to 1200 passes without it, and 1201 is refused even with it. A label price of 0
// sets no ceiling.
void check_price(Ctx& ctx, const db::Row& product, std::int64_t price, std::int64_t list_price) {
  const std::string& name = product.text("name");
  if (price < 0) throw core::BizError(name + ": satış fiyatı eksi olamaz");
  if (price < list_price && !ctx.perms.contains("sale.discount")) {
    throw core::BizError(name + ": liste fiyatının altında satış için indirim yetkisi gerekir");
  }
  const std::int64_t label = product.integer("label_price");
  if (label != 0 && price > label) {
    throw core::BizError(name + ": satış fiyatı etiket fiyatını (" + core::fmt_tl(label) +
                         ") aşamaz.");
  }
}

// The sum takes each lot as it stands, so an expired lot still counts as stock here; expiry is
// looked at later, in `alloc_fefo`.
void check_stock(const db::Row& product, std::int64_t qty, const std::vector<Lot>& lots) {
  std::int64_t have = 0;
  for (const Lot& lot : lots) have += lot.qty;
  if (have < qty) {
    throw core::BizError(product.text("name") + ": stok yetersiz (mevcut " + units_text(have) +
                             " " + product.text("unit") + ")",
                         "stok");
  }
}

std::vector<Allocation> allocations(const PricedLine& line, const SaleSettings& settings) {
  const auto& groups = line.codes.lots;
  const bool named =
      !groups.empty() &&
      std::all_of(groups.begin(), groups.end(), [](const LotGroup& g) { return !g.lot.empty(); });
  // Lots read off the codes win over the requested lot. They cover the whole line because
  // `verify_codes` accepts serials only when they add up to the quantity: two units of 1000 for a
  // qty of 2000. A single group without a lot sends the whole line to `alloc_fefo` instead.
  if (named) return groups;
  return alloc_fefo(*line.product, line.lots, line.qty, line.lot, settings.eksi_stok);
}

}  // namespace

PricedLine price_line(Ctx& ctx, const SaleLine& line, db::RowPtr product,
                      const SalePriceLists& lists, const std::string& warehouse_id,
                      const SaleSettings& settings) {
  PricedLine out;
  const std::string& name = product->text("name");
  out.qty = quantity_of(line.qty, name + ": miktar");
  if (out.qty <= 0) throw core::BizError(name + ": miktar sıfırdan büyük olmalı");
  const std::int64_t list_price =
      resolve_price(ctx, *product, lists.price_list, lists.price_list_id);
  out.price = charged_price(line, name, list_price);
  check_price(ctx, *product, out.price, list_price);
  out.discount_pct = line.discount_pct;
  // The test is for non-zero, so a negative percentage needs the permission as well.
  if (out.discount_pct != 0 && !ctx.perms.contains("sale.discount")) {
    throw core::BizError("İndirim yetkiniz yok");
  }
  // When neither condition holds, the list stays empty. `alloc_fefo` can take that, since it
  // returns before looking at the lots of a product without lot tracking.
  if (!settings.eksi_stok || product->boolean("track_lot")) {
    out.lots = lots_of(ctx, product->id(), warehouse_id);
  }
  if (!settings.eksi_stok) check_stock(*product, out.qty, out.lots);
  out.amounts =
      line_amounts(name, out.price, out.qty, out.discount_pct, product->integer("kdv_rate"));
  out.codes =
      verify_codes(*product, out.qty, line.codes, settings.satis_barkod_zorunlu, settings.terazi);
  out.lot = line.lot;
  // The move leaves `product` null, so it has to follow every use of `*product` above.
  out.product = std::move(product);
  return out;
}

WrittenLine write_line(Ctx& ctx, const db::Row& doc, const PricedLine& line, std::int64_t extra,
                       std::int64_t sort, const SaleSettings& settings) {
  const db::Row& product = *line.product;
  // The tax is worked out again from the reduced total, not taken from `line.amounts`: with a
  // total of 11000 and an `extra` of 1000 it is the tax contained in 10000.
  const std::int64_t total = line.amounts.total - extra;
  const std::int64_t kdv = core::kdv_of_gross(total, product.integer("kdv_rate"));
  const std::vector<Allocation> lots = allocations(line, settings);

  std::string lot_text, earliest;
  // Allocations from lots A and B give the text "A,B", and the line keeps the earlier of their
  // dates. Empty dates are skipped because an empty string sorts before every date and would
  // always win.
  for (const Allocation& a : lots) {
    if (!a.lot.empty()) lot_text += (lot_text.empty() ? "" : ",") + a.lot;
    if (!a.skt.empty() && (earliest.empty() || a.skt < earliest)) earliest = a.skt;
  }
  const std::int64_t cost = product.integer("buy_price");
  db::RowPtr row = ctx.create(db::models::doc_lines(), {{"doc_id", doc.id()},
                                                        {"product_id", product.id()},
                                                        {"name", product.text("name")},
                                                        {"unit", product.text("unit")},
                                                        {"qty", line.qty},
                                                        {"price", line.price},
                                                        {"discount_pct", line.discount_pct},
                                                        {"discount", line.amounts.discount + extra},
                                                        {"campaign_discount", extra},
                                                        {"kdv_rate", product.integer("kdv_rate")},
                                                        {"kdv", kdv},
                                                        {"total", total},
                                                        {"cost", cost},
                                                        {"lot", lot_text},
                                                        {"skt", earliest},
                                                        {"serials", json(line.codes.serials)},
                                                        {"codes", json(line.codes.codes)},
                                                        {"sort", sort}});
  // Quantities are negated because the goods leave the warehouse. Serials go on the movement only
  // when there is a single one: a lot group does not record which serials it holds, so with
  // several movements each gets an empty list and the document line alone keeps them.
  for (const Allocation& a : lots) {
    ctx.create(db::models::stock_moves(),
               {{"product_id", product.id()},
                {"warehouse_id", doc.text("warehouse_id")},
                {"qty", -a.qty},
                {"kind", "satis"},
                {"unit_cost", cost},
                {"lot", a.lot},
                {"skt", a.skt},
                {"serials", lots.size() == 1 ? json(line.codes.serials) : json::array()},
                {"doc_id", doc.id()},
                {"date", doc.text("date")},
                {"user_name", ctx.user_name}});
  }
  // `extra` moves from total to discount, so their sum stays as priced: 1000 and 11000 become 2000
  // and 10000 for an `extra` of 1000.
  return {row, {line.amounts.gross, line.amounts.discount + extra, kdv, total}};
}

}  // namespace market::services
