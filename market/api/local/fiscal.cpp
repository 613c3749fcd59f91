/*
 * Runs the fiscal receipt of the document named in the path through the service, then the
 * after-write hooks, and answers with the service's own reply.
 */
#include "market/api/local/fiscal.hpp"

#include "market/api/guards.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/fiscal/receipt.hpp"

namespace market::api::local {
namespace {

http::Reply fiscal_receipt(http::GuardedRequest& g) {
  nlohmann::json reply = services::fiscal_receipt(*scope(g).ctx, g.request.path_param("doc_id"));
  // Reached only when the service returned normally; an exception skips the hooks.
  services::after_write();
  return http::Reply::json(reply);
}

}  // namespace

void add_fiscal_routes(http::Router& router) {
  router.add({"POST", "/api/local/fiscal/{doc_id}", local_ctx(), fiscal_receipt,
              "Belgenin mali fişi (yazar kasa)"});
}

}  // namespace market::api::local
