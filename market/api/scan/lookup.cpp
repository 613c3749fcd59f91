/*
 * Serves the scan lookup: the handler takes the required `code` from the query, passes it to
 * services::scan with the signed-in user's context and returns the result as JSON.
 */
#include "market/api/scan/lookup.hpp"

#include "market/api/guards.hpp"
#include "market/api/required_query.hpp"
#include "market/services/scan/lookup.hpp"

namespace market::api::scan {
namespace {

http::Reply lookup(http::GuardedRequest& g) {
  return http::Reply::json(services::scan(*scope(g).ctx, required_query(g.request, "code")));
}

}  // namespace

void add_routes(http::Router& router) {
  router.add({"GET", "/api/scan", get_ctx(), lookup, "Okutulan koddan ürün bulma"});
}

}  // namespace market::api::scan
