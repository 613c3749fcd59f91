#pragma once

#include "market/http/router.hpp"

namespace market::api::pricing {

// Prices and campaigns: `/api/campaigns/preview`, `/api/price-lists/...`,
// `/api/products/bulk-price` and `/api/products/{pid}/price-history`. Every route needs a
// signed-in business context; the operations check their own permissions.
void add_routes(http::Router& router);

}  // namespace market::api::pricing
