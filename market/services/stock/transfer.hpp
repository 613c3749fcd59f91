#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct TransferLine {
  std::optional<std::string> product_id;
  nlohmann::json qty;  // units, as a number or a text
  std::string lot, skt;
};

struct TransferRequest {
  std::optional<std::string> from_id, to_id;
  std::vector<TransferLine> lines;
};

// Moves goods from one warehouse of the request's branch to another (`branch_warehouse`), in
// one commit: per allocation a movement of kind "transfer" out of the source (in the source's
// branch) and one into the target (in the target's branch), sharing a new transfer id as
// `doc_id`. A line naming a lot moves that lot with the line's expiry, expired or not. A line
// without a lot of a lot-tracked product is allocated like a sale line (`alloc_fefo`): the
// unexpired lots first expiry first, never more from a lot than it holds, and whatever they
// cannot cover without a lot, which is refused unless the branch allows negative stock.
// Lines whose quantity is not above 0 are skipped. Each line is compared with the stock
// before the transfer. Needs "stock.manage"; a refused line stores none of the transfer.
// Returns {"ok": true}.
nlohmann::json transfer(Ctx& ctx, const TransferRequest& request);

}  // namespace market::services
