#pragma once

#include <nlohmann/json.hpp>

#include "market/services/pricing/bulk_price.hpp"

namespace market::api::pricing {

// The bulk price request of a body: `field`, `mode`, `category_id`, `brand` and `kind` texts,
// `value` a JSON number (an integer within 64 bits or a finite fraction), `round_to` a whole
// number not below 0, `product_ids` a list of texts, `apply` a boolean; absent or null
// fields keep their defaults. Throws core::ValidationError (422) listing every field of the
// wrong kind.
services::BulkPriceRequest read_bulk_price_request(const nlohmann::json& body);

}  // namespace market::api::pricing
