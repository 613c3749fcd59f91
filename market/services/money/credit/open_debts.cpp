/*
 * Folds one ordered ledger query into a group of debts per party. Rows of a party arrive next to
 * each other, so a change of party id closes the previous group, and settle then sets its
 * collected credit against its debts. The sort order carries the result: without the party order a
 * party would be split into several groups, and without the date order credit would pay off the
 * wrong debts.
 */
#include "market/services/money/credit/open_debts.hpp"

#include <algorithm>

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/money/credit/day_numbers.hpp"

namespace market::services {
namespace {

using db::quote_ident;

std::int64_t due_day_of(const db::Value& due_date, const db::Value& date, std::int64_t today) {
  if (!due_date.is_null()) {
    if (const auto day = day_number(due_date.as_text())) return *day;
  }
  // The date may carry a time after the day, so its first ten characters are read.
  const std::string& when = date.as_text();
  if (const auto day = day_number(std::string_view(when).substr(0, 10))) return *day;
  return today;
}

// Sets the credit against the debts oldest first and drops those it pays off.
void settle(PartyDebts& party) {
  std::int64_t credit = party.credit_left;
  std::size_t kept = 0;
  for (OpenDebt& debt : party.debts) {
    // With debts of 500 and 300 and a credit of 600, the first is paid off and dropped, the second
    // keeps 200 and no credit is left.
    const std::int64_t applied = std::min(debt.amount, credit);
    credit -= applied;
    debt.amount -= applied;
    // Compacts in place: `kept` cannot pass the debt being read, so no unread debt is overwritten.
    if (debt.amount > 0) party.debts[kept++] = debt;
  }
  party.debts.resize(kept);
  party.credit_left = credit;
}

}  // namespace

std::vector<PartyDebts> open_debts(Ctx& ctx, const std::optional<std::string>& party_id,
                                   std::int64_t today) {
  const db::Table& ledger = db::models::ledger();
  db::Query scope = ctx.q(ledger, false);
  if (party_id) scope.where("party_id", *party_id);
  const std::string sql = "SELECT " + quote_ident("party_id") + ", " + quote_ident("amount") +
                          ", " + quote_ident("date") + ", " + quote_ident("due_date") + " FROM " +
                          quote_ident(ledger.name()) + scope.where_sql() + " ORDER BY " +
                          quote_ident("party_id") + ", " + quote_ident("date") + ", " +
                          quote_ident("created_at");
  std::vector<PartyDebts> out;
  for (const auto& row : ctx.db.select(sql, scope.params()).rows) {
    if (out.empty() || out.back().party_id != row[0].as_text()) {
      if (!out.empty()) settle(out.back());
      out.push_back({row[0].as_text(), {}, 0});
    }
    const std::int64_t amount = row[1].as_int();
    if (amount > 0) {
      out.back().debts.push_back({amount, due_day_of(row[3], row[2], today)});
    } else {
      out.back().credit_left -= amount;
    }
  }
  // The last party has no following row to close its group.
  if (!out.empty()) settle(out.back());
  return out;
}

}  // namespace market::services
