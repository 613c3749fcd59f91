/*
 * Spreads a payment over a party's instalments, and takes one back, by moving their `paid` column.
 * Both directions load the same locked, ordered list; settling walks it forwards and reopening
 * walks it backwards. Neither commits, so the lock and the changes last until the caller ends the
 * transaction. Each returns the part it could place, which is less than the amount when the
 * instalments run out.
 */
#include "market/services/money/installment_settlement.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"

namespace market::services {
namespace {

// The party's instalments earliest due first (then lowest number), read under the
// organisation's write lock so that no other settlement can change them until commit.
std::vector<db::RowPtr> locked_installments(Ctx& ctx, const std::string& party_id) {
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
  return ctx.q(db::models::installments(), false)
      .where("party_id", party_id)
      .order_by("due_date")
      .order_by("no")
      .all();
}

// The floor at 0 keeps an instalment paid beyond its amount from adding money back to what is
// left.
std::int64_t open_part(const db::Row& row) {
  return std::max<std::int64_t>(row.integer("amount") - row.integer("paid"), 0);
}

}  // namespace

std::int64_t settle_installments(Ctx& ctx, const std::string& party_id, std::int64_t amount,
                                 const std::optional<std::string>& chosen_id) {
  std::vector<db::RowPtr> rows = locked_installments(ctx, party_id);
  std::erase_if(rows, [](const db::RowPtr& row) { return open_part(*row) == 0; });
  if (chosen_id) {
    const auto chosen = std::find_if(
        rows.begin(), rows.end(), [&](const db::RowPtr& row) { return row->id() == *chosen_id; });
    // Moves the chosen row to the front and keeps the order of the others: a, b, c with c chosen
    // becomes c, a, b. A chosen row that is already settled was removed above, so the due order
    // stays.
    if (chosen != rows.end()) std::rotate(rows.begin(), chosen, chosen + 1);
  }
  std::int64_t left = amount;
  for (const db::RowPtr& row : rows) {
    if (left <= 0) break;
    const std::int64_t taken = std::min(left, open_part(*row));
    row->set("paid", row->integer("paid") + taken);
    left -= taken;
  }
  return amount - left;
}

std::int64_t reopen_installments(Ctx& ctx, const std::string& party_id, std::int64_t amount) {
  const std::vector<db::RowPtr> rows = locked_installments(ctx, party_id);
  std::int64_t left = amount;
  // Latest due first: with 100 and 40 paid, reopening 60 takes 40 from the later instalment and 20
  // from the earlier, leaving 80 and 0.
  for (auto it = rows.rbegin(); it != rows.rend() && left > 0; ++it) {
    db::Row& row = **it;
    const std::int64_t given = std::min(left, std::max<std::int64_t>(row.integer("paid"), 0));
    if (given == 0) continue;
    row.set("paid", row.integer("paid") - given);
    left -= given;
  }
  return amount - left;
}

}  // namespace market::services
