/*
 * Registers checkout and runs it: the body is parsed in full, services::checkout makes the
 * document, the after-write hooks run and the document is the reply.
 */
#include "market/api/trade/sales.hpp"

#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/api/trade/sale_request.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/trade/checkout.hpp"

namespace market::api::trade {
namespace {

http::Reply sale(http::GuardedRequest& g) {
  const services::SaleRequest request = read_sale_request(g.request.body());
  nlohmann::json document = services::checkout(*scope(g).ctx, request);
  // A refused sale throws before this line and so wakes nothing.
  services::after_write();
  return http::Reply::json(document);
}

}  // namespace

void add_sale_routes(http::Router& router) {
  // A sale on credit also needs sale.credit.
  router.add({"POST",
              "/api/sales",
              get_ctx_writing(),
              once_per_key(sale),
              "Satış (fiş) kaydetme",
              {"sale.make"}});
}

}  // namespace market::api::trade
