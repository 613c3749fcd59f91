/*
 * Reports the shop computer's state and performs its first set-up, both on a bare session because
 * no user need exist yet. The status is put together from the key-value table, the settings and
 * the sync client's state.
 */
#include "market/api/local/setup.hpp"

#include "market/api/guards.hpp"
#include "market/config.hpp"
#include "market/core/version.hpp"
#include "market/db/kv.hpp"
#include "market/services/setup/tenant.hpp"
#include "market/services/sync/client_worker.hpp"

namespace market::api::local {
namespace {

http::Reply status(http::GuardedRequest& g) {
  db::Session& session = scope(g).session;
  return http::Reply::json({
      // The updater reports its own state here once it runs.
      {"update", nlohmann::json::object()},
      {"version", std::string(core::VERSION)},
      {"setup_done", !db::kv_get(session, "org_id").empty()},
      {"paired", !db::kv_get(session, "device_token").empty()},
      {"cloud_url", db::kv_get(session, "cloud_url", settings().cloud_url)},
      {"sync", services::sync_client().state().to_json()},
      {"last_backup", db::kv_get(session, "last_backup")},
      {"data_dir", settings().data_dir.string()},
  });
}

http::Reply setup(http::GuardedRequest& g) {
  const services::CreatedOrg created = services::local_setup(scope(g).session, g.request.body());
  return http::Reply::json({{"org_id", created.org_id},
                            {"branch_id", created.branch_id},
                            {"owner_id", created.owner_id}});
}

}  // namespace

void add_setup_routes(http::Router& router) {
  router.add(
      {"GET", "/api/local/status", local_only(), status, "Kurulum, eşleştirme ve yedek durumu"});
  router.add(
      {"POST", "/api/local/setup", local_only(), setup, "Dükkan bilgisayarının ilk kurulumu"});
}

}  // namespace market::api::local
