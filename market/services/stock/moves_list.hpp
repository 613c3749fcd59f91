#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

inline constexpr std::int64_t DEFAULT_MOVE_ROWS = 500;
inline constexpr std::int64_t MAX_MOVE_ROWS = 5000;

struct MoveFilter {
  std::string product_id;                  // empty: every product
  std::string kind;                        // empty: every kind
  std::string date_from;                   // empty: no lower bound
  std::string date_to;                     // the last day included; empty: no upper bound
  std::int64_t limit = DEFAULT_MOVE_ROWS;  // kept between 1 and MAX_MOVE_ROWS
};

// The stock movements of the context's branch (and those without a branch) that are not
// deleted and pass `filter`, newest first: every column plus `product_name` (empty for an
// unknown or deleted product), `unit_cost` null unless the context sees costs. Dates compare
// as text, `date_to` up to that day followed by "T99". Every value is bound. Reads only;
// needs no permission.
nlohmann::json list_moves(Ctx& ctx, const MoveFilter& filter);

}  // namespace market::services
