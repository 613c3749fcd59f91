#include "market/api/local/scale.hpp"

#include "market/api/guards.hpp"
#include "market/hw/scale.hpp"
#include "market/hw/serial_port.hpp"
#include "market/services/scan/scale_labels.hpp"

namespace market::api::local {
namespace {

app::Reply serial_ports(app::GuardedRequest&) {
  return app::Reply::json(nlohmann::json(hw::list_ports()));
}

// The body's `scale` when it is given and not empty, else the branch's own settings; the
// branch must exist either way.
nlohmann::json scale_settings(app::GuardedRequest& g) {
  nlohmann::json settings = services::branch_scale_settings(*scope(g).ctx);
  const nlohmann::json& body = g.request.body();
  const auto given = body.find("scale");
  if (given != body.end() && !given->empty()) return *given;
  return settings;
}

app::Reply read_scale(app::GuardedRequest& g) {
  return app::Reply::json(hw::scale_read_reply(scale_settings(g)));
}

}  // namespace

void add_scale_routes(app::Router& router) {
  router.add(
      {"GET", "/api/local/serial-ports", local_only(), serial_ports, "Bilgisayarın seri portları"});
  router.add(
      {"POST", "/api/local/scale/read", local_ctx(), read_scale, "Teraziden anlık ağırlık okuma"});
}

}  // namespace market::api::local
