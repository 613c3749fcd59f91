#pragma once

#include <nlohmann/json.hpp>

#include "market/services/purchases/purchase.hpp"

namespace market::api::purchases {

// The purchase request in `body` (a JSON object). A field of the wrong JSON kind, and a line
// without `product_id` or `qty`, throw core::ValidationError (422) naming every such field;
// null counts as absent. Whether a quantity, price or amount reads as a number is the
// purchase's business, in its own order.
services::PurchaseRequest read_purchase_request(const nlohmann::json& body);

}  // namespace market::api::purchases
