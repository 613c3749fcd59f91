#include "market/api/local/scale.hpp"

#include "market/api/guards.hpp"
#include "market/hw/scale.hpp"
#include "market/hw/serial_port.hpp"
#include "market/services/scan/scale_labels.hpp"

namespace market::api::local {
namespace {

http::Reply serial_ports(http::GuardedRequest&) {
  return http::Reply::json(nlohmann::json(hw::list_ports()));
}

// The body's `scale` when it is given and not empty, else the branch's own settings; the
// branch must exist either way.
nlohmann::json scale_settings(http::GuardedRequest& g) {
  nlohmann::json settings = services::branch_scale_settings(*scope(g).ctx);
  const nlohmann::json& body = g.request.body();
  const auto given = body.find("scale");
  if (given != body.end() && !given->empty()) return *given;
  return settings;
}

http::Reply read_scale(http::GuardedRequest& g) {
  return http::Reply::json(hw::scale_read_reply(scale_settings(g)));
}

}  // namespace

void add_scale_routes(http::Router& router) {
  router.add(
      {"GET", "/api/local/serial-ports", local_only(), serial_ports, "Bilgisayarın seri portları"});
  router.add(
      {"POST", "/api/local/scale/read", local_ctx(), read_scale, "Teraziden anlık ağırlık okuma"});
}

}  // namespace market::api::local
