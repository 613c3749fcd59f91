/*
 * Receives goods from a supplier: the body becomes a typed request, the purchase service books it,
 * and the hooks run before the document is returned.
 */
#include "market/api/purchases/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/purchases/purchase_request.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/purchases/purchase.hpp"

namespace market::api::purchases {
namespace {

http::Reply receive(http::GuardedRequest& g) {
  const services::PurchaseRequest request = read_purchase_request(g.request.body());
  nlohmann::json document = services::purchase(*scope(g).ctx, request);
  services::after_write();
  return http::Reply::json(document);
}

}  // namespace

void add_routes(http::Router& router) {
  // When a key is sent, once_per_key throws without a signed-in user, so the guard has to supply
  // one.
  router.add({"POST",
              "/api/purchases",
              get_ctx_writing(),
              once_per_key(receive),
              "Alış (mal kabul) kaydetme",
              {"purchase.make"}});
}

}  // namespace market::api::purchases
