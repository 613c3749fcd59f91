/*
 * Books a supplier delivery as one transaction. purchase settles the warehouse, supplier and
 * currency, creates the document, and lets receive_line process each line against it. The summed
 * lines go back onto the document, after which the invoice is posted, payments are made and a
 * named order is marked as delivered. The single commit comes last, so an exception from any
 * earlier step leaves before it.
 */
#include "market/services/purchases/purchase.hpp"

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/doc_numbers.hpp"
#include "market/services/master/checks.hpp"
#include "market/services/purchases/purchase_lines.hpp"
#include "market/services/purchases/purchase_payments.hpp"
#include "market/services/trade/basket_amounts.hpp"
#include "market/services/trade/document.hpp"
#include "market/services/trade/order_delivery.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

// Treats an empty text like an absent one, so blank request fields take the same default path as
// missing ones.
std::optional<std::string> given(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

db::Value id_or_null(const std::optional<std::string>& id) {
  return id ? db::Value(*id) : db::Value();
}

// Creates the document without its totals, currency or `bku_status`: the lines need the document's
// id first, and purchase fills in the rest afterwards. Without a supplier `party_id` is null and
// `party_name` empty.
db::RowPtr create_document(Ctx& ctx, const PurchaseRequest& request, const db::Row& warehouse,
                           const db::Row* supplier) {
  const std::optional<std::string> date = given(request.date);
  return ctx.create(db::models::documents(),
                    {{"doc_type", "alis"},
                     {"no", next_doc_no(ctx, "alis")},
                     {"date", date ? *date : core::now_local()},
                     {"party_id", supplier ? db::Value(supplier->id()) : db::Value()},
                     {"party_name", supplier ? supplier->text("name") : ""},
                     {"warehouse_id", warehouse.id()},
                     {"user_id", id_or_null(ctx.user_id)},
                     {"user_name", ctx.user_name},
                     {"supplier_doc_no", request.supplier_doc_no},
                     {"invoice_kind", request.invoice_kind},
                     {"due_date", id_or_null(given(request.due_date))},
                     {"note", request.note},
                     {"order_id", id_or_null(given(request.order_id))}});
}

// What the whole delivery adds up to: the line rows for the returned record, the sums for the
// document, and whether at least one product is regulated.
struct ReceivedLines {
  std::vector<db::RowPtr> rows;
  LineSums sums;
  bool regulated = false;
};

ReceivedLines receive_lines(Ctx& ctx, const db::Row& doc, const PurchaseRequest& request,
                            const ReceiveRules& rules) {
  ReceivedLines out;
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    const ReceivedLine line =
        receive_line(ctx, doc, request.lines[i], static_cast<std::int64_t>(i), rules);
    out.rows.push_back(line.row);
    out.sums.gross = add_amounts(out.sums.gross, line.sums.gross);
    out.sums.discount = add_amounts(out.sums.discount, line.sums.discount);
    out.sums.kdv = add_amounts(out.sums.kdv, line.sums.kdv);
    out.sums.total = add_amounts(out.sums.total, line.sums.total);
    out.regulated = out.regulated || line.regulated;
  }
  return out;
}

// (product, quantity) of every request line, as the named supplier order receives them.
std::vector<std::pair<std::string, std::int64_t>> delivered_items(const PurchaseRequest& request) {
  std::vector<std::pair<std::string, std::int64_t>> items;
  for (const PurchaseLine& line : request.lines) {
    // receive_line has already accepted these quantities by the time this runs, so each is above
    // 0. Two lines of one product stay two pairs.
    items.emplace_back(line.product_id, quantity_of(line.qty, "Miktar"));
  }
  return items;
}

}  // namespace

nlohmann::json purchase(Ctx& ctx, const PurchaseRequest& request) {
  ctx.need("purchase.make");
  ReceiveRules rules;
  rules.codes_required = codes_required(ctx);
  rules.allow_expired = request.allow_expired;
  if (request.lines.empty()) throw core::BizError("Alış satırı yok");
  const db::RowPtr warehouse =
      given(request.warehouse_id) ? ctx.get(db::models::warehouses(), *request.warehouse_id, "Depo")
                                  : default_warehouse(ctx);
  const db::RowPtr supplier = given(request.party_id)
                                  ? ctx.get(db::models::parties(), *request.party_id, "Tedarikçi")
                                  : nullptr;
  const db::RowPtr doc = create_document(ctx, request, *warehouse, supplier.get());
  // Has to be set before receive_lines, which converts foreign prices through `rules.currency`. A
  // foreign code without a usable rate throws here.
  rules.currency = invoice_currency(request.fx_code, request.fx_rate);
  doc->set("fx_code", rules.currency.code);
  doc->set("fx_rate", rules.currency.rate);

  const ReceivedLines lines = receive_lines(ctx, *doc, request, rules);
  doc->set("gross", lines.sums.gross);
  doc->set("discount", lines.sums.discount);
  doc->set("kdv", lines.sums.kdv);
  doc->set("total", lines.sums.total);
  // One regulated line is enough to put the whole document in the waiting state `bekliyor`.
  doc->set("bku_status", lines.regulated ? "bekliyor" : "yok");
  // Follows the totals because the call receives the amounts only through the document. `supplier`
  // may be null here and in pay_purchase.
  post_invoice(ctx, *doc, supplier.get(), rules.currency);
  const std::vector<db::RowPtr> payments =
      pay_purchase(ctx, *doc, supplier.get(), request.payments, rules.currency);
  // The order comes after the lines and payments, so their refusals are reported before one about
  // the order.
  if (given(request.order_id)) {
    deliver(ctx, *request.order_id, Deliverer::purchase, delivered_items(request));
  }
  ctx.audit("alis", "documents", doc->id(),
            doc->text("no") + " " + core::fmt_tl(lines.sums.total) + " " + doc->text("party_name"));
  ctx.db.commit();
  // Uses the rows still in hand, which spares reading the document back after the commit.
  return doc_record(ctx, *doc, lines.rows, payments, {});
}

}  // namespace market::services
