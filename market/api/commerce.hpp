#pragma once

#include "market/app/router.hpp"

namespace market::api::commerce {

// Prices and exchange rates: `/api/campaigns/preview`, `/api/price-lists/...`,
// `/api/products/bulk-price`, `/api/products/{pid}/price-history`, `/api/fx/...`,
// `/api/parties/{pid}/fx` and `/api/parties/{pid}/fx-diff`. Every route needs a signed-in
// business context; the operations check their own permissions.
void add_routes(app::Router& router);

// The two halves of `add_routes`.
void add_pricing_routes(app::Router& router);
void add_fx_routes(app::Router& router);

}  // namespace market::api::commerce
