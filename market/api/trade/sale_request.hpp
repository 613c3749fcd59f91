#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "market/api/body_reader.hpp"
#include "market/services/trade/checkout.hpp"

namespace market::api::trade {

// The sale request in `body` (a JSON object). A field of the wrong JSON kind, and a line
// without `product_id` or `qty`, throw core::ValidationError (422) naming every such field;
// null counts as absent everywhere. Values are not judged here: whether a quantity, price or
// amount reads as a number is the sale's business, in its own order.
services::SaleRequest read_sale_request(const nlohmann::json& body);

// The `payments` list of a sale or purchase body: {`method`, `amount` (kept as sent),
// `account_id`} objects; problems go to `r`.
std::vector<services::PaymentEntry> read_payments(BodyReader& r, const nlohmann::json& body);

}  // namespace market::api::trade
