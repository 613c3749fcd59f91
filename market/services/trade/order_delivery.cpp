/*
 * Books what a sale or a purchase hands over against the order it names. `deliver` loads the order
 * and lets `check_deliverable` refuse it before any row is touched; `take` then spreads each item
 * over the order's lines, and `status_after` derives the new status from those same row objects.
 * The status must come last, because it is computed from the `delivered` values that `take` has
 * just set in memory.
 */
#include "market/services/trade/order_delivery.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/db/models/transactions.hpp"

namespace market::services {
namespace {

bool delivers_to(Deliverer by, const std::string& type) {
  if (by == Deliverer::purchase) return type == "tsiparis";
  return type == "teklif" || type == "siparis";
}

bool is_open(const std::string& status) {
  return status == "acik" || status == "kismi" || status == "onaylandi";
}

void check_deliverable(const db::Row& order, Deliverer by) {
  if (!delivers_to(by, order.text("doc_type"))) {
    throw core::BizError(by == Deliverer::purchase
                             ? "Alış yalnızca tedarikçi siparişini teslim alabilir"
                             : "Satış yalnızca teklif veya müşteri siparişini teslim edebilir");
  }
  if (!is_open(order.text("status"))) {
    throw core::BizError(order.text("no") +
                         " numaralı belge açık değil (durum: " + order.text("status") + ")");
  }
}

// The clamp keeps an over-delivered line from counting as negative: qty 2000 with delivered 2500
// gives 0, so `take` skips it and `status_after` sees it as closed.
std::int64_t open_of(const db::Row& line) {
  return std::max<std::int64_t>(line.integer("qty") - line.integer("delivered"), 0);
}

// With 1000 and 2000 open on two lines of one product, an item of 2500 adds 1000 and 1500.
// `delivered` is raised on the row itself, so a second item of the same product finds only what
// the first left open.
void take(const std::vector<db::RowPtr>& lines, const std::string& product_id, std::int64_t qty) {
  for (const db::RowPtr& line : lines) {
    if (qty <= 0) return;
    if (line->text("product_id") != product_id) continue;
    const std::int64_t taken = std::min(qty, open_of(*line));
    if (taken == 0) continue;
    line->set("delivered", line->integer("delivered") + taken);
    qty -= taken;
  }
}

std::string status_after(const db::Row& order, const std::vector<db::RowPtr>& lines) {
  if (order.text("doc_type") == "teklif") return "donustu";
  const auto any = [&lines](auto test) { return std::any_of(lines.begin(), lines.end(), test); };
  // An order without lines has nothing open, so it becomes `tamam` too.
  if (!any([](const db::RowPtr& line) { return open_of(*line) > 0; })) return "tamam";
  if (any([](const db::RowPtr& line) { return line->integer("delivered") > 0; })) return "kismi";
  return order.text("status");
}

}  // namespace

void deliver(Ctx& ctx, const std::string& order_id, Deliverer by,
             const std::vector<std::pair<std::string, std::int64_t>>& items) {
  const db::RowPtr order = ctx.get(db::models::documents(), order_id, "Sipariş");
  check_deliverable(*order, by);
  // The order's lines wherever it was taken: a branch may deliver another branch's order.
  const std::vector<db::RowPtr> lines = ctx.q(db::models::doc_lines(), false)
                                            .where("doc_id", order_id)
                                            .order_by("sort")
                                            .order_by("id")
                                            .all();
  for (const auto& [product_id, qty] : items) take(lines, product_id, qty);
  order->set("status", status_after(*order, lines));
}

}  // namespace market::services
