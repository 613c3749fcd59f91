/*
 * Lists the sales waiting to be reported and marks a document's reporting state. The listing only
 * reads; the marking passes the raw body to the service and runs the after-write hooks once the
 * service has returned.
 */
#include "market/api/regulatory/queue.hpp"

#include "market/api/guards.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/regulatory/queue.hpp"

namespace market::api::regulatory {
namespace {

http::Reply regulatory_queue(http::GuardedRequest& g) {
  // The default applies only when the parameter is absent; `status=` asks for "".
  const std::string status = g.request.query("status").value_or("bekliyor");
  return http::Reply::json(services::regulatory_queue(*scope(g).ctx, status));
}

http::Reply mark_regulatory(http::GuardedRequest& g) {
  nlohmann::json document =
      services::mark_regulatory(*scope(g).ctx, g.request.path_param("doc_id"), g.request.body());
  // Has to follow the marking, so that the hooks are not run for a mark that was refused.
  services::after_write();
  return http::Reply::json(document);
}

}  // namespace

void add_routes(http::Router& router) {
  router.add({"GET", "/api/regulatory", get_ctx(), regulatory_queue,
              "Bakanlığa bildirilecek satışlar (BKÜ / GTS)"});
  router.add({"POST",
              "/api/docs/{doc_id}/regulatory",
              get_ctx(),
              mark_regulatory,
              "Belgenin BKÜ / GTS bildirim durumunu işaretleme",
              {"regulatory.manage"}});
}

}  // namespace market::api::regulatory
