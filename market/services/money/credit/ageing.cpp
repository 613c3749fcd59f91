/*
 * Computes each party's ageing from the debts and leftover credit that open_debts returns. Every
 * debt falls into one bucket by its days past due, and the totals and the weighted average are
 * derived from the same pass. All parties are measured against one value of today, taken once at
 * the start.
 */
#include "market/services/money/credit/ageing.hpp"

#include "market/core/decimal.hpp"
#include "market/core/time/local_time.hpp"
#include "market/services/money/credit/day_numbers.hpp"
#include "market/services/money/credit/open_debts.hpp"

namespace market::services {
namespace {

// Debts of 10000 kuruş 20 days late, 30000 40 days late and 5000 not yet due, with no credit left,
// give balance 45000, overdue 40000 and an average of 1400000 / 40000 = 35 days.
AgeingRow row_of(const PartyDebts& party, std::int64_t today) {
  AgeingRow row;
  row.party_id = party.party_id;
  // Days times kuruş grows quickly: three debts of 10^14 kuruş at 36500 days would sum past the
  // 64-bit limit, so the sum is kept as a Decimal.
  core::Decimal weighted_days = core::Decimal::of(0);
  std::int64_t owed = 0;
  for (const OpenDebt& debt : party.debts) {
    const std::int64_t days = today - debt.due_day;
    if (days <= 0) {
      row.not_due += debt.amount;
    } else if (days <= 30) {
      row.days_0_30 += debt.amount;
    } else if (days <= 60) {
      row.days_31_60 += debt.amount;
    } else if (days <= 90) {
      row.days_61_90 += debt.amount;
    } else {
      row.over_90 += debt.amount;
    }
    owed += debt.amount;
    if (days > 0)
      weighted_days = weighted_days + core::Decimal::of(days) * core::Decimal::of(debt.amount);
  }
  row.balance = owed - party.credit_left;
  // A party in credit has a negative balance; the floor turns that into no overdue, and the test
  // below then avoids dividing by 0.
  row.overdue = std::max<std::int64_t>(row.balance - row.not_due, 0);
  if (row.overdue > 0) {
    row.avg_overdue_days = weighted_days.round_div(row.overdue, core::Rounding::half_even);
  }
  return row;
}

}  // namespace

std::vector<AgeingRow> aging(Ctx& ctx, const std::optional<std::string>& party_id) {
  const std::int64_t today = *day_number(core::today());
  std::vector<AgeingRow> rows;
  for (const PartyDebts& party : open_debts(ctx, party_id, today)) {
    AgeingRow row = row_of(party, today);
    if (party_id || row.balance != 0) rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::json to_json(const AgeingRow& row) {
  return {{"party_id", row.party_id},
          {"balance", row.balance},
          {"overdue", row.overdue},
          {"vadesi_gelmemis", row.not_due},
          {"0_30", row.days_0_30},
          {"31_60", row.days_31_60},
          {"61_90", row.days_61_90},
          {"90_ustu", row.over_90},
          {"avg_overdue_days", row.avg_overdue_days}};
}

}  // namespace market::services
