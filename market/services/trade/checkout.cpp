/*
 * Carries a basket through to a committed sale document. The header row is created first, then the
 * lines are priced together, campaigns are worked out on the whole basket, and the lines are
 * written and summed. The document discount is taken off those sums, which are then stored and
 * used for order delivery and payments. The steps share the session in `ctx`, and the single
 * commit comes after the last of them, so an exception on the way leaves the sale uncommitted.
 */
#include "market/services/trade/checkout.hpp"

#include <set>
#include <stdexcept>

#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/doc_numbers.hpp"
#include "market/services/fx/rates.hpp"
#include "market/services/pricing/campaigns.hpp"
#include "market/services/regulatory/rules.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/document.hpp"
#include "market/services/trade/order_delivery.hpp"
#include "market/services/trade/sale_input.hpp"
#include "market/services/trade/sale_lines.hpp"
#include "market/services/trade/sale_serials.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Treats an empty string like an absent value, so a form that sends "" for the party or warehouse
// gets the default handling and not a lookup of an empty id.
std::optional<std::string> given(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// Every line's product in line order; a product on several lines is loaded once and listed
// once in `distinct`.
struct Products {
  std::vector<db::RowPtr> per_line;
  std::vector<db::RowPtr> distinct;
};

Products load_products(Ctx& ctx, const SaleRequest& request) {
  std::vector<std::string> ids;
  for (const SaleLine& line : request.lines) ids.push_back(line.product_id);
  Products out{ctx.get_each(db::models::products(), ids, "Ürün"), {}};
  std::set<const db::Row*> seen;
  for (const db::RowPtr& product : out.per_line) {
    // Rows are compared by pointer, which works because a repeated id yields the same row: lines
    // A, B, A give three entries in `per_line` and two in `distinct`.
    if (seen.insert(product.get()).second) out.distinct.push_back(product);
  }
  return out;
}

db::RowPtr create_document(Ctx& ctx, const SaleRequest& request, const db::Row& warehouse,
                           const db::Row* party, const RegulatoryFields& regulatory,
                           const SalePriceLists& lists) {
  const std::optional<std::string> date = given(request.date);
  const auto id_or_null = [](const std::optional<std::string>& id) {
    return id ? db::Value(*id) : db::Value();
  };
  // The names of the party and user are stored as text beside their ids, so the document keeps the
  // names used at the time of sale.
  Ctx::Fields fields = {{"doc_type", "satis"},
                        {"no", next_doc_no(ctx, "satis")},
                        {"date", date ? *date : core::now_local()},
                        {"party_id", party ? db::Value(party->id()) : db::Value()},
                        {"party_name", party ? party->text("name") : "Perakende müşteri"},
                        {"warehouse_id", warehouse.id()},
                        {"user_id", id_or_null(ctx.user_id)},
                        {"user_name", ctx.user_name},
                        {"price_list", lists.price_list},
                        {"price_list_id", id_or_null(lists.price_list_id)},
                        {"order_id", id_or_null(given(request.order_id))},
                        {"invoice_kind", request.invoice_kind},
                        {"note", request.note}};
  const Ctx::Fields stored_for_the_ministry = regulatory.columns();
  fields.insert(fields.end(), stored_for_the_ministry.begin(), stored_for_the_ministry.end());
  return ctx.create(db::models::documents(), fields);
}

// Prices and checks every line, in request order, before anything of them is written.
std::vector<PricedLine> price_lines(Ctx& ctx, const SaleRequest& request, const Products& products,
                                    const SalePriceLists& lists, const std::string& warehouse_id,
                                    const SaleSettings& settings) {
  std::vector<PricedLine> lines;
  // One collector serves the whole basket, so a serial number scanned on two lines is noticed.
  SaleSerials serials(ctx);
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    lines.push_back(
        price_line(ctx, request.lines[i], products.per_line[i], lists, warehouse_id, settings));
    // Comes after the line is priced, so a refusal from price_line wins over one about its serial
    // numbers. The codes are read from the priced line, not from the request.
    serials.take(*lines.back().product, lines.back().codes.serials);
  }
  return lines;
}

struct WrittenLines {
  std::vector<db::RowPtr> rows;
  LineSums sums;
};

// `campaigns.line_extra` must have one entry per line, in the same order. The index is also handed
// to write_line as the line's position.
WrittenLines write_lines(Ctx& ctx, const db::Row& doc, const std::vector<PricedLine>& lines,
                         const CampaignDiscounts& campaigns, const SaleSettings& settings) {
  WrittenLines out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const WrittenLine line = write_line(ctx, doc, lines[i], campaigns.line_extra[i],
                                        static_cast<std::int64_t>(i), settings);
    out.rows.push_back(line.row);
    // Each line may fit in 64 bits while their sum does not, so every addition is checked.
    out.sums.gross = add_amounts(out.sums.gross, line.sums.gross);
    out.sums.discount = add_amounts(out.sums.discount, line.sums.discount);
    out.sums.kdv = add_amounts(out.sums.kdv, line.sums.kdv);
    out.sums.total = add_amounts(out.sums.total, line.sums.total);
  }
  return out;
}

CampaignDiscounts campaigns_for(Ctx& ctx, const SaleRequest& request,
                                const std::vector<PricedLine>& lines) {
  // One zero per line is needed even without campaigns, because write_lines reads `line_extra` by
  // line index.
  if (request.no_campaign) return {std::vector<std::int64_t>(lines.size(), 0), 0, {}};
  std::vector<BasketLine> basket;
  for (const PricedLine& line : lines) {
    // Campaigns are given the checked price and quantity from pricing, not the raw values of the
    // request.
    basket.push_back({line.product.get(), line.qty, line.price, line.amounts.total});
  }
  return apply_campaigns(ctx, basket);
}

// round(kdv × d ÷ total), ties to the even neighbour, computed exactly.
std::int64_t kdv_share(std::int64_t kdv, std::int64_t d, std::int64_t total) {
  // The product of two 64-bit amounts can need more than 64 bits, so it is formed as a Decimal.
  // For kdv 200, d 300 and total 1200 it is 60000, and the share is 50; for 5, 1 and 2 the exact
  // 2.5 rounds to 2.
  const auto product = core::Decimal::of(kdv) * core::Decimal::of(d);
  try {
    // Dividend and divisor both change sign, which leaves the quotient the same and makes the
    // divisor positive.
    if (total < 0)
      return (product * core::Decimal::of(-1)).round_div(-total, core::Rounding::half_even);
    return product.round_div(total, core::Rounding::half_even);
  } catch (const std::overflow_error&) {
    throw basket_too_large();
  }
}

// The document discount, with the basket campaign's, taken off the totals only: the lines
// keep their own amounts.
void apply_doc_discount(Ctx& ctx, const SaleRequest& request, std::int64_t basket_extra,
                        LineSums& sums) {
  std::int64_t d = integer_or_none(request.doc_discount, "Belge indirimi").value_or(0);
  // Tested before the campaign's part is added, so only a discount entered by the user needs the
  // permission.
  if (d != 0 && !ctx.perms.contains("sale.discount")) throw core::BizError("İndirim yetkiniz yok");
  d = add_amounts(d, basket_extra);
  if (d == 0) return;
  // A discount larger than the total is cut to it: 1500 off a total of 1200 takes 1200 and leaves
  // 0.
  d = std::min(d, sums.total);
  // The tax falls in proportion to the discount. With total 1200, kdv 200 and d 300, kdv becomes
  // 150, the total 900, and the discount sum grows by 300. This must run before the total is
  // reduced, since the share is measured against the old total; a zero total is handled apart to
  // avoid dividing by it.
  sums.kdv = sums.total == 0 ? 0 : subtract_amounts(sums.kdv, kdv_share(sums.kdv, d, sums.total));
  sums.total = subtract_amounts(sums.total, d);
  sums.discount = add_amounts(sums.discount, d);
}

// (product, quantity) of every line in line order, as the named order receives them.
std::vector<std::pair<std::string, std::int64_t>> delivered_items(
    const std::vector<PricedLine>& lines) {
  std::vector<std::pair<std::string, std::int64_t>> items;
  for (const PricedLine& line : lines) items.emplace_back(line.product->id(), line.qty);
  return items;
}

PaymentTerms terms_of(const SaleRequest& request, std::int64_t total) {
  PaymentTerms terms{request.payments, request.due_date, request.installments};
  // With no payments named, the whole total is entered as cash, so the total must already be
  // final. The due date and instalment count are passed on either way.
  if (terms.entries.empty()) terms.entries.push_back({"nakit", total, std::nullopt});
  return terms;
}

}  // namespace

// The order of the steps decides which refusal the user sees when several apply, so moving a check
// changes the answer for such a basket.
json checkout(Ctx& ctx, const SaleRequest& request) {
  ctx.need("sale.make");
  if (request.lines.empty()) throw core::BizError("Sepet boş");
  const SaleSettings settings = sale_settings(ctx);
  const db::RowPtr warehouse =
      given(request.warehouse_id) ? ctx.get(db::models::warehouses(), *request.warehouse_id, "Depo")
                                  : default_warehouse(ctx);
  const db::RowPtr party =
      given(request.party_id) ? ctx.get(db::models::parties(), *request.party_id, "Cari") : nullptr;
  if (party && party->boolean("blocked")) {
    throw core::BizError(party->text("name") + " cari kartı satışa kapalı (bloke).");
  }
  // The regulatory check needs each product once, while pricing needs one per line; both lists
  // come from this single load.
  const Products products = load_products(ctx, request);
  const RegulatoryFields regulatory =
      check_regulatory(products.distinct, request.regulatory, party.get(), settings);
  const SalePriceLists lists =
      choose_price_lists(ctx, request.price_list, request.price_list_id, party.get());
  // Created before pricing because the written lines refer to it. Its campaigns and totals are set
  // further down on the same row, ahead of the commit.
  const db::RowPtr doc = create_document(ctx, request, *warehouse, party.get(), regulatory, lists);

  // The whole basket is priced before campaigns are computed, since they look at all the lines
  // together.
  const std::vector<PricedLine> lines =
      price_lines(ctx, request, products, lists, warehouse->id(), settings);
  const CampaignDiscounts campaigns = campaigns_for(ctx, request, lines);
  doc->set("campaigns", json(campaigns.names));
  WrittenLines written = write_lines(ctx, *doc, lines, campaigns, settings);
  // A reference, so the discount below changes the sums in place while `written.rows` stays as
  // written.
  LineSums& sums = written.sums;
  apply_doc_discount(ctx, request, campaigns.basket_extra, sums);
  doc->set("gross", sums.gross);
  doc->set("discount", sums.discount);
  doc->set("kdv", sums.kdv);
  doc->set("total", sums.total);
  // The same test as in create_document: an empty order id is stored as null and delivers nothing.
  if (given(request.order_id))
    deliver(ctx, *request.order_id, Deliverer::sale, delivered_items(lines));

  // Runs after the discount, so payments are settled against the reduced total.
  const BookedPayments booked =
      apply_payments(ctx, *doc, party.get(), terms_of(request, sums.total),
                     [&ctx](const std::string& code) { return rate(ctx, code); });
  ctx.audit("satis", "documents", doc->id(),
            doc->text("no") + " " + core::fmt_tl(sums.total) + " " + doc->text("party_name"));
  // Must come before the reply is built: doc_record reads the party's balance from the database,
  // and that balance has to include this sale.
  ctx.db.commit();
  return doc_record(ctx, *doc, written.rows, booked.cash_moves, booked.installments);
}

}  // namespace market::services
