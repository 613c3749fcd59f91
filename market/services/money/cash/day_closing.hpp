#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct CloseDayRequest {
  std::optional<std::string> date;  // YYYY-MM-DD; empty: today
  std::int64_t counted_cash = 0;    // kuruş counted in the drawers
  std::string note;
};

// Closes day `date` of the context's branch: stores a new `day_closings` row (several of one
// day are allowed) with the day's summary (`day_summary`), the counted cash and `diff` =
// counted − the summary's `cash_expected`, so that closing a past day compares its count with
// what the drawers held that evening, not with today's balance. Audit "gun_sonu"; one commit.
// Returns the row's columns. Needs "cash.close_day"; a date that is not a day: the refusal
// of `business_day`.
nlohmann::json close_day(Ctx& ctx, const CloseDayRequest& request);

}  // namespace market::services
