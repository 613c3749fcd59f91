/*
 * Joins the pricing and exchange-rate route groups on one router.
 */
#include "market/api/commerce.hpp"

namespace market::api::commerce {

void add_routes(app::Router& router) {
  add_pricing_routes(router);
  add_fx_routes(router);
}

}  // namespace market::api::commerce
