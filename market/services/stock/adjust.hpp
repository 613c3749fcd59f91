#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// One movement of a single product by the stock keeper.
struct AdjustRequest {
  std::optional<std::string> product_id;
  std::optional<std::string> warehouse_id;  // absent or empty: the default warehouse
  std::string kind = "duzeltme";            // acilis, duzeltme, fire or imha
  nlohmann::json qty;                       // units, as a number or a text
  std::int64_t unit_cost = 0;               // kuruş; 0 takes the product's buy_price
  std::string lot, skt;
  std::vector<std::string> serials;
  std::string note;
};

// Books the movement and commits: `acilis` is always an increase, `fire` and `imha` always a
// decrease and need a note, `duzeltme` keeps the sign given. Wastage or destruction of a
// plant-protection product gets its write-off document. Opening stock at a non-zero cost sets
// the product's buy_price. The warehouse must be one of the request's branch
// (`branch_warehouse`). Needs "stock.manage". Refusals are core::BizError and store nothing.
// Returns {"ok": true, "stock": the product's stock in that warehouse after the commit}.
nlohmann::json adjust(Ctx& ctx, const AdjustRequest& request);

}  // namespace market::services
