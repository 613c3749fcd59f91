#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "market/services/common/movement_sums.hpp"

namespace market::services {

// `lots` as the replies carry them: a list of {lot, skt, qty} in the given order.
nlohmann::json lots_json(const std::vector<Lot>& lots);

}  // namespace market::services
