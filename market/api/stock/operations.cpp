/*
 * Connects the stock movement routes to their services. The listing builds a filter from the query
 * string; the two writes parse the body, run the service, call the after-write hooks and return
 * the service's reply. Both writes are wrapped in once_per_key, so a request repeated with its key
 * gets the stored reply and does not move stock twice.
 */
#include "market/api/stock/operations.hpp"

#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/api/stock/operation_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/stock/adjust.hpp"
#include "market/services/stock/moves_list.hpp"
#include "market/services/stock/transfer.hpp"

namespace market::api::stock {
namespace {

// Absent text filters become empty strings, so list_moves cannot tell `?kind=` from no `kind` at
// all.
http::Reply moves(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  services::MoveFilter filter;
  filter.product_id = r.query("product_id").value_or("");
  filter.kind = r.query("kind").value_or("");
  filter.date_from = r.query("date_from").value_or("");
  filter.date_to = r.query("date_to").value_or("");
  // Without `limit` the service's own default number of rows applies.
  filter.limit = r.query_int("limit", services::DEFAULT_MOVE_ROWS);
  return http::Reply::json(services::list_moves(*scope(g).ctx, filter));
}

http::Reply adjust(http::GuardedRequest& g) {
  const services::AdjustRequest request = read_adjust_request(g.request.body());
  nlohmann::json reply = services::adjust(*scope(g).ctx, request);
  // The order matters: a refusal thrown by the service skips the hooks, so they run only for work
  // that was done.
  services::after_write();
  return http::Reply::json(reply);
}

http::Reply transfer(http::GuardedRequest& g) {
  const services::TransferRequest request = read_transfer_request(g.request.body());
  nlohmann::json reply = services::transfer(*scope(g).ctx, request);
  services::after_write();
  return http::Reply::json(reply);
}

}  // namespace

void add_operation_routes(http::Router& router) {
  router.add({"GET", "/api/stock/moves", get_ctx(), moves, "Stok hareketleri"});
  router.add({"POST",
              "/api/stock/adjust",
              get_ctx_writing(),
              once_per_key(adjust),
              "Stok hareketi (açılış, düzeltme, fire, imha)",
              {"stock.manage"}});
  router.add({"POST",
              "/api/stock/transfer",
              get_ctx_writing(),
              once_per_key(transfer),
              "Depolar arası transfer",
              {"stock.manage"}});
}

}  // namespace market::api::stock
