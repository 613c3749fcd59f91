#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// The cash summary of day `day` (YYYY-MM-DD; absent or empty: today) for the context's branch
// (with the organisation-wide rows; the whole organisation without a branch):
//
//   date            the day
//   sales_count, sales_total, sales_kdv, credit_total
//                   count and sums of `total`, `kdv`, `credit` of the day's sales (`satis`)
//   returns_total   sum of `total` of the day's sale returns (`satis_iade`)
//   by_method       method → sum of the day's cash movements
//   by_account      [{id, name, kind, amount}] per account moved that day, by name; name "?"
//                   and kind "" for an account the branch does not see, listed last
//   cash_expected   balance of the branch's `kasa` accounts from every movement dated up to
//                   the end of the day, whatever its branch: what the drawer held that evening
//   collections     sum of the day's `tahsilat` movements
//   expenses        minus the sum of the day's `gider` movements
//
// Documents count unless cancelled or deleted; movements unless deleted. A day that is not a
// date: the refusal of `business_day`. Reads only and checks no permission, so that the
// dashboard can show it to everyone; the cash endpoints check `need_cash_read` first.
nlohmann::json day_summary(Ctx& ctx, const std::optional<std::string>& day = std::nullopt);

}  // namespace market::services
