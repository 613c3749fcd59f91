#pragma once

#include <nlohmann/json.hpp>

#include "market/services/orders/save.hpp"

namespace market::api::orders {

// The quote or order request in `body`. A field of the wrong JSON kind throws
// core::ValidationError (422) naming every such field; null counts as absent. Whether a
// quantity or a price reads as a number is the operation's business, in its own order.
services::OrderRequest read_order_request(const nlohmann::json& body);

// The `status` of a status change; absent or not a text: core::ValidationError (422).
std::string read_status(const nlohmann::json& body);

}  // namespace market::api::orders
