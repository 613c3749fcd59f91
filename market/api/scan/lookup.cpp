#include "market/api/scan/lookup.hpp"

#include "market/api/guards.hpp"
#include "market/api/required_query.hpp"
#include "market/services/scan/lookup.hpp"

namespace market::api::scan {
namespace {

app::Reply lookup(app::GuardedRequest& g) {
  return app::Reply::json(services::scan(*scope(g).ctx, required_query(g.request, "code")));
}

}  // namespace

void add_routes(app::Router& router) {
  router.add({"GET", "/api/scan", get_ctx(), lookup, "Okutulan koddan ürün bulma"});
}

}  // namespace market::api::scan
