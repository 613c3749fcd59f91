#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

inline constexpr std::int64_t DEFAULT_CASH_MOVE_ROWS = 500;
inline constexpr std::int64_t MAX_CASH_MOVE_ROWS = 5000;

struct CashMoveFilter {
  std::string account_id;                       // empty: every account
  std::string date_from;                        // empty: no lower bound
  std::string date_to;                          // the last day included; empty: no upper bound
  std::int64_t limit = DEFAULT_CASH_MOVE_ROWS;  // kept between 1 and MAX_CASH_MOVE_ROWS
};

// The cash movements of the context's branch (and those without a branch) that are not
// deleted and pass `filter`, newest first, every column. Dates compare as text, `date_to` up
// to that day followed by "T99"; every value is bound. Needs the cash read access
// (`need_cash_read`). Reads only.
nlohmann::json list_cash_moves(Ctx& ctx, const CashMoveFilter& filter);

}  // namespace market::services
