/*
 * Passes the current branch, its settings and the audit log between HTTP and the services. The
 * handlers hold no rules of their own: each takes the context left by `get_ctx` and returns the
 * service's result as JSON.
 */
#include "market/api/master/branch.hpp"

#include "market/api/guards.hpp"
#include "market/services/common/branch.hpp"
#include "market/services/master/audit.hpp"

namespace market::api::master {
namespace {

http::Reply read(http::GuardedRequest& g) {
  return http::Reply::json(services::read_branch(*scope(g).ctx));
}

http::Reply save(http::GuardedRequest& g) {
  return http::Reply::json(services::save_branch(*scope(g).ctx, g.request.body()));
}

http::Reply audit(http::GuardedRequest& g) {
  // Without a `limit` in the query 300 is passed; a given number goes to the service as it is,
  // with no cap applied here.
  return http::Reply::json(services::audit_rows(*scope(g).ctx, g.request.query_int("limit", 300)));
}

}  // namespace

void add_branch_routes(http::Router& router) {
  router.add({"GET", "/api/branch", get_ctx(), read, "Şube bilgileri ve ayarları"});
  router.add({"POST",
              "/api/branch",
              get_ctx(),
              save,
              "Şube bilgilerini ve ayarlarını kaydetme",
              {"settings.manage"}});
  router.add({"GET", "/api/audit", get_ctx(), audit, "İşlem günlüğü", {"reports.view"}});
}

}  // namespace market::api::master
