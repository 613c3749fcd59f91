#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/services/common/context.hpp"

// A party's ledger read as debts with due days and the credit set against them, the common
// ground of the ageing and of late interest.
namespace market::services {

struct OpenDebt {
  std::int64_t amount;   // kuruş still owed after the credit, above 0
  std::int64_t due_day;  // `day_number` of the day it falls due
};

struct PartyDebts {
  std::string party_id;
  std::vector<OpenDebt> debts;   // in the order of their entries, oldest first
  std::int64_t credit_left = 0;  // credit beyond every debt, ≥ 0
};

// The non-deleted ledger entries of the organisation (all branches; of `party_id` alone when
// given), by party, in date order (then creation time). Each positive entry is a debt due on
// its `due_date`, or on its date's day when it has none or one that is not a calendar date
// (an entry whose date is not a date either falls due on `today`); every other entry adds its
// negated amount to the credit, which pays off the debts oldest first. Debts paid off in full
// are left out. Parties come in no promised order; a party without entries is absent. One
// query over the ledger's (org_id, party_id, date, created_at) index. Reads only.
std::vector<PartyDebts> open_debts(Ctx& ctx, const std::optional<std::string>& party_id,
                                   std::int64_t today);

}  // namespace market::services
