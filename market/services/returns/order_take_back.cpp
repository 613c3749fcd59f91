/*
 * Takes delivered quantities back from an order's lines and then sets the order's status to match.
 * The lines are sorted as a delivery fills them and emptied from the end, so the last filled gives
 * up its quantity first. Changes are made on the loaded rows and are not committed here.
 */
#include "market/services/returns/order_take_back.hpp"

#include <algorithm>
#include <tuple>

#include "market/db/models/transactions.hpp"
#include "market/services/returns/doc_rows.hpp"

namespace market::services {
namespace {

bool is_order(const db::Row& doc) {
  const std::string& type = doc.text("doc_type");
  return type == "teklif" || type == "siparis" || type == "tsiparis";
}

// Lines of one product with 3 and 2 delivered, giving back 4, end at 1 and 0. A line does not go
// below zero, and a quantity beyond what was delivered is dropped.
void give_back(const std::vector<db::RowPtr>& lines, const std::string& product_id,
               std::int64_t qty) {
  for (auto it = lines.rbegin(); it != lines.rend() && qty > 0; ++it) {
    db::Row& line = **it;
    if (line.text("product_id") != product_id) continue;
    const std::int64_t given = std::min(qty, std::max<std::int64_t>(line.integer("delivered"), 0));
    if (given == 0) continue;
    line.set("delivered", line.integer("delivered") - given);
    qty -= given;
  }
}

std::string status_after(const db::Row& order, const std::vector<db::RowPtr>& lines) {
  const std::string& status = order.text("status");
  const bool delivered = std::any_of(lines.begin(), lines.end(), [](const db::RowPtr& line) {
    return line->integer("delivered") > 0;
  });
  if (order.text("doc_type") == "teklif") {
    const bool converted = !order.is_null("order_id") && !order.text("order_id").empty();
    // A converted quote reopens only when none of its lines has anything delivered and it names no
    // order; otherwise it keeps its status.
    return status == "donustu" && !delivered && !converted ? "acik" : status;
  }
  // Only the two delivery statuses are worked out anew, so an order in any other status, such as a
  // cancelled one, is not reopened.
  if (status != "tamam" && status != "kismi") return status;
  return delivered ? "kismi" : "acik";
}

}  // namespace

void take_back_delivery(Ctx& ctx, const std::string& order_id,
                        const std::vector<std::pair<std::string, std::int64_t>>& items) {
  const db::RowPtr order =
      order_id.empty() ? nullptr : ctx.db.get(db::models::documents(), order_id);
  // An order that cannot be adjusted is passed over without an error, so the caller's own work
  // goes on.
  if (!order || order->text("org_id") != ctx.org_id || order->boolean("deleted") ||
      !is_order(*order)) {
    return;
  }
  // The order in which a delivery fills its lines.
  std::vector<db::RowPtr> lines = rows_of_doc(ctx, db::models::doc_lines(), order_id);
  // The id settles equal sort values, so the order of the lines does not depend on how the query
  // returned them.
  std::stable_sort(lines.begin(), lines.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return std::forward_as_tuple(a->integer("sort"), a->id()) <
           std::forward_as_tuple(b->integer("sort"), b->id());
  });
  for (const auto& [product_id, qty] : items) give_back(lines, product_id, qty);
  // Has to come after the loop, since the status is read from the lowered delivered values of the
  // same rows.
  order->set("status", status_after(*order, lines));
}

}  // namespace market::services
