#include "market/services/returns/installment_reduction.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"

namespace market::services {
namespace {

std::vector<db::RowPtr> installments_of(Ctx& ctx, const std::string& sale_id, db::Order order) {
  return ctx.q(db::models::installments(), false)
      .where("doc_id", sale_id)
      .order_by("due_date", order)
      .order_by("no", order)
      .all();
}

}  // namespace

std::int64_t reduce_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount) {
  std::int64_t left = amount;
  for (const db::RowPtr& row : installments_of(ctx, sale_id, db::Order::desc)) {
    if (left <= 0) break;
    const std::int64_t open = row->integer("amount") - row->integer("paid");
    const std::int64_t taken = std::min(left, std::max<std::int64_t>(open, 0));
    if (taken == 0) continue;
    row->set("amount", row->integer("amount") - taken);
    row->set("returned", row->integer("returned") + taken);
    left -= taken;
  }
  return amount - left;
}

void restore_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount) {
  std::int64_t left = amount;
  for (const db::RowPtr& row : installments_of(ctx, sale_id, db::Order::asc)) {
    if (left <= 0) break;
    const std::int64_t given = std::min(left, std::max<std::int64_t>(row->integer("returned"), 0));
    if (given == 0) continue;
    row->set("amount", row->integer("amount") + given);
    row->set("returned", row->integer("returned") - given);
    left -= given;
  }
}

}  // namespace market::services
