/*
 * Moves an amount between the open part of a sale's instalments and their returned part, in either
 * direction. Both functions walk the same sorted list, one from its end and the other from its
 * start, and stop once the amount is used up.
 */
#include "market/services/returns/installment_reduction.hpp"

#include <algorithm>
#include <tuple>

#include "market/db/models/transactions.hpp"
#include "market/services/returns/doc_rows.hpp"

namespace market::services {
namespace {

// The sale's instalments by due date and number, earliest first.
std::vector<db::RowPtr> installments_of(Ctx& ctx, const std::string& sale_id) {
  std::vector<db::RowPtr> rows = rows_of_doc(ctx, db::models::installments(), sale_id);
  std::stable_sort(rows.begin(), rows.end(), [](const db::RowPtr& a, const db::RowPtr& b) {
    return std::forward_as_tuple(a->text("due_date"), a->integer("no")) <
           std::forward_as_tuple(b->text("due_date"), b->integer("no"));
  });
  return rows;
}

}  // namespace

// With three instalments of 100, the first fully paid, an amount of 150 lowers the third to 0 and
// the second to 50, and 150 is returned.
std::int64_t reduce_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount) {
  std::int64_t left = amount;
  const std::vector<db::RowPtr> rows = installments_of(ctx, sale_id);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const db::RowPtr& row = *it;
    if (left <= 0) break;
    const std::int64_t open = row->integer("amount") - row->integer("paid");
    // An instalment paid beyond its amount counts as having nothing open, so it is skipped.
    const std::int64_t taken = std::min(left, std::max<std::int64_t>(open, 0));
    if (taken == 0) continue;
    row->set("amount", row->integer("amount") - taken);
    row->set("returned", row->integer("returned") + taken);
    left -= taken;
  }
  return amount - left;
}

// For the same sale, giving back 150 raises the second by 50 and then the third by 100. An amount
// beyond the returned parts has no effect.
void restore_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount) {
  std::int64_t left = amount;
  for (const db::RowPtr& row : installments_of(ctx, sale_id)) {
    if (left <= 0) break;
    const std::int64_t given = std::min(left, std::max<std::int64_t>(row->integer("returned"), 0));
    if (given == 0) continue;
    row->set("amount", row->integer("amount") + given);
    row->set("returned", row->integer("returned") - given);
    left -= given;
  }
}

}  // namespace market::services
