/*
 * Turns the stock count requests into calls of the count services and their results into JSON. A
 * handler that takes a body reads it completely through a BodyReader first, so a malformed body is
 * refused before its service runs. The database context comes from the scope the route's guard
 * left in the request. Starting and applying are wrapped in once_per_key, while saving is
 * registered bare, so a repeated save runs again.
 */
#include "market/api/stock/counts.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/stock/count_apply.hpp"
#include "market/services/stock/count_read.hpp"
#include "market/services/stock/count_save.hpp"
#include "market/services/stock/count_start.hpp"

namespace market::api::stock {
namespace {

using nlohmann::json;

services::Ctx& ctx_of(http::GuardedRequest& g) {
  return *scope(g).ctx;
}

// Collects problems from all lines before refusing: the reader notes each one and finish() throws
// them together, so nothing half-read reaches count_save.
services::CountSaveRequest read_save(const json& body) {
  BodyReader r;
  services::CountSaveRequest out;
  const json& lines = r.list(body, "lines", json::array());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The place named in an error: the third line gives ["lines", 2], counted from zero.
    const json loc = {"lines", i};
    // A line that is not an object is skipped so that the later ones are still checked.
    if (!r.is_object(lines[i], loc)) continue;
    out.lines.push_back({r.text(lines[i], "product_id", loc).value_or(""),
                         r.text(lines[i], "lot", loc).value_or(""),
                         r.optional_scalar(lines[i], "counted", loc)});
  }
  out.note = r.text(body, "note", json::array());
  r.finish();
  return out;
}

http::Reply list(http::GuardedRequest& g) {
  return http::Reply::json(services::list_counts(ctx_of(g)));
}

http::Reply start(http::GuardedRequest& g) {
  BodyReader r;
  const json& body = g.request.body();
  const auto warehouse_id = r.text(body, "warehouse_id", json::array());
  const std::string note = r.text(body, "note", json::array()).value_or("");
  // Must come before count_start, or a count could be started from a body that is then refused.
  r.finish();
  return http::Reply::json(services::count_start(ctx_of(g), warehouse_id, note));
}

http::Reply detail(http::GuardedRequest& g) {
  return http::Reply::json(services::count_detail(ctx_of(g), g.request.path_param("cid")));
}

http::Reply save(http::GuardedRequest& g) {
  const services::CountSaveRequest request = read_save(g.request.body());
  return http::Reply::json(services::count_save(ctx_of(g), g.request.path_param("cid"), request));
}

http::Reply apply(http::GuardedRequest& g) {
  BodyReader r;
  const bool zero_missing = r.boolean(g.request.body(), "zero_missing", json::array());
  r.finish();
  json detail = services::count_apply(ctx_of(g), g.request.path_param("cid"), zero_missing);
  // Reached only when count_apply has not thrown. With an idempotency key the commit is still held
  // at this point, which is why once_per_key runs the hooks again afterwards.
  services::after_write();
  return http::Reply::json(detail);
}

}  // namespace

void add_count_routes(http::Router& router) {
  router.add({"GET", "/api/stock/counts", get_ctx(), list, "Stok sayımları"});
  router.add({"POST",
              "/api/stock/counts",
              get_ctx_writing(),
              once_per_key(start),
              "Stok sayımı başlatma",
              {"stock.manage"}});
  router.add({"GET", "/api/stock/counts/{cid}", get_ctx(), detail, "Stok sayımı ayrıntısı"});
  router.add({"POST",
              "/api/stock/counts/{cid}",
              get_ctx_writing(),
              save,
              "Stok sayımını kaydetme",
              {"stock.manage"}});
  router.add({"POST",
              "/api/stock/counts/{cid}/apply",
              get_ctx_writing(),
              once_per_key(apply),
              "Stok sayımını uygulama",
              {"stock.manage"}});
}

}  // namespace market::api::stock
