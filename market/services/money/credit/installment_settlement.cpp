/*
 * Spreads a sum over a party's instalments by raising or lowering their paid amounts. Both
 * directions load the rows through the same locked, ordered read; settling walks it forwards and
 * reopening backwards, so the instalments settled last by due date are the first to be opened
 * again.
 */
#include "market/services/money/credit/installment_settlement.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"

namespace market::services {
namespace {

using db::quote_ident;

// The party's instalments that meet `condition`, earliest due first (then lowest number),
// read under the organisation's write lock so that no other settlement can change them until
// commit.
std::vector<db::RowPtr> locked_installments(Ctx& ctx, const std::string& party_id,
                                            const std::string& condition) {
  // The lock must come before the read: a paid value read earlier could be out of date by the time
  // it is raised.
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
  const db::Table& installments = db::models::installments();
  db::Query query = ctx.q(installments, false);
  query.where("party_id", party_id);
  // The condition is appended to the query's WHERE text, so it has to begin with " AND ".
  return ctx.db.load(installments,
                     db::select_sql(installments) + query.where_sql() + condition + " ORDER BY " +
                         quote_ident("due_date") + ", " + quote_ident("no"),
                     query.params());
}

std::int64_t open_part(const db::Row& row) {
  return std::max<std::int64_t>(row.integer("amount") - row.integer("paid"), 0);
}

}  // namespace

std::int64_t settle_installments(Ctx& ctx, const std::string& party_id, std::int64_t amount,
                                 const std::optional<std::string>& chosen_id) {
  // COALESCE keeps instalments whose paid is null; comparing null directly would drop them from
  // the result.
  std::vector<db::RowPtr> rows = locked_installments(
      ctx, party_id, " AND COALESCE(" + quote_ident("paid") + ", 0) < " + quote_ident("amount"));
  if (chosen_id) {
    const auto chosen = std::find_if(
        rows.begin(), rows.end(), [&](const db::RowPtr& row) { return row->id() == *chosen_id; });
    // The rotation moves only the chosen row and keeps the others in due order: A, B, C with C
    // chosen becomes C, A, B.
    if (chosen != rows.end()) std::rotate(rows.begin(), chosen, chosen + 1);
  }
  // With 500 to settle and open parts of 300 and 400, the first row takes 300, the second 200, and
  // 500 is returned.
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
  const std::vector<db::RowPtr> rows =
      locked_installments(ctx, party_id, " AND " + quote_ident("paid") + " > 0");
  std::int64_t left = amount;
  // Stops once the amount is used up; if less had been paid in all, the return value is smaller
  // than the amount asked for.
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
