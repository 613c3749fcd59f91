#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Who owes what since when: a party's debts by how long they are overdue, its credit applied
// to the oldest debts first. The one ageing of the program, read by the cash screens, late
// interest and the receivables reports alike.
namespace market::services {

struct AgeingRow {
  std::string party_id;
  std::int64_t balance = 0;           // sum of the buckets − credit left
  std::int64_t overdue = 0;           // balance − not_due, not below 0
  std::int64_t not_due = 0;           // `vadesi_gelmemis`: due today or later
  std::int64_t days_0_30 = 0;         // `0_30`: 1 to 30 days overdue
  std::int64_t days_31_60 = 0;        // `31_60`
  std::int64_t days_61_90 = 0;        // `61_90`
  std::int64_t over_90 = 0;           // `90_ustu`
  std::int64_t avg_overdue_days = 0;  // days overdue weighted by debt, over `overdue`

  bool operator==(const AgeingRow&) const = default;
};

// The ageing of every party of the organisation with a balance other than 0 (all branches),
// or of `party_id` alone (then its row even when the balance is 0, none when it has no
// entries), as of the Istanbul date of the program's clock. Debts and credit are those of
// `open_debts` (a due date that is no calendar date counts as the entry's day). One ordered
// read of the ledger. Reads only.
std::vector<AgeingRow> aging(Ctx& ctx, const std::optional<std::string>& party_id = std::nullopt);

// The row under the keys the replies use: `party_id`, `balance`, `overdue`,
// `vadesi_gelmemis`, `0_30`, `31_60`, `61_90`, `90_ustu`, `avg_overdue_days`.
nlohmann::json to_json(const AgeingRow& row);

}  // namespace market::services
