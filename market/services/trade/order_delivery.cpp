#include "market/services/trade/order_delivery.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"

namespace market::services {
namespace {

bool is_order(const db::Row& doc) {
  const std::string& type = doc.text("doc_type");
  return type == "teklif" || type == "siparis" || type == "tsiparis";
}

std::int64_t open_of(const db::Row& line) {
  return std::max<std::int64_t>(line.integer("qty") - line.integer("delivered"), 0);
}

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
  if (!any([](const db::RowPtr& line) { return open_of(*line) > 0; })) return "tamam";
  if (any([](const db::RowPtr& line) { return line->integer("delivered") > 0; })) return "kismi";
  return order.text("status");
}

}  // namespace

void deliver(Ctx& ctx, const std::string& order_id,
             const std::vector<std::pair<std::string, std::int64_t>>& items) {
  const db::RowPtr order =
      order_id.empty() ? nullptr : ctx.db.get(db::models::documents(), order_id);
  if (!order || order->text("org_id") != ctx.org_id || order->boolean("deleted") ||
      !is_order(*order)) {
    return;
  }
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
