/*
 * Puts the server together: settings go in, and an App comes out with its routes on the router and
 * its start and stop work registered with the lifecycle. The App is built first, because the
 * router, settings and lifecycle used afterwards are all obtained from it. Building neither opens
 * the database nor starts the sync client: register_startup only registers callbacks that do so
 * when the lifecycle runs them.
 */
#include "market/api/access/auth.hpp"
#include "market/api/access/users.hpp"
#include "market/api/admin/orgs.hpp"
#include "market/api/documents/list.hpp"
#include "market/api/documents/undo.hpp"
#include "market/api/fx/routes.hpp"
#include "market/api/local/display.hpp"
#include "market/api/local/fiscal.hpp"
#include "market/api/local/printing.hpp"
#include "market/api/local/scale.hpp"
#include "market/api/local/setup.hpp"
#include "market/api/local/sync.hpp"
#include "market/api/local/ui_error.hpp"
#include "market/api/master/branch.hpp"
#include "market/api/master/codes.hpp"
#include "market/api/master/records.hpp"
#include "market/api/money/checks.hpp"
#include "market/api/money/parties.hpp"
#include "market/api/money/routes.hpp"
#include "market/api/orders/routes.hpp"
#include "market/api/org/routes.hpp"
#include "market/api/pricing/routes.hpp"
#include "market/api/purchases/routes.hpp"
#include "market/api/regulatory/queue.hpp"
#include "market/api/reports/routes.hpp"
#include "market/api/scan/lookup.hpp"
#include "market/api/stock/counts.hpp"
#include "market/api/stock/operations.hpp"
#include "market/api/sync/routes.hpp"
#include "market/api/system.hpp"
#include "market/api/trade/sales.hpp"
#include "market/app/app.hpp"
#include "market/core/crash.hpp"
#include "market/db/local_clock.hpp"
#include "market/db/migrate.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "market/services/sync/client_worker.hpp"

namespace market::app {
namespace {

// Whatever s refers to must outlive the registered callbacks, since the ensure_operator one keeps
// a reference to it instead of a copy.
void register_startup(Lifecycle& lifecycle, const Settings& s) {
  lifecycle.on_startup(StartupStep::open_database, [] { db::init_db(); });
  lifecycle.on_startup(StartupStep::ensure_operator, [&s] {
    // Needs the database that the open_database callback sets up. The session is local, so it ends
    // with this callback.
    db::Session session = db::SessionLocal();
    services::ensure_superadmin(session, s.superadmin_email, s.superadmin_password);
  });
  lifecycle.on_startup(StartupStep::local_clock, [] { db::init_local_clock(); });
  lifecycle.on_startup(StartupStep::sync_client, [] { services::sync_client().start(); });
  lifecycle.on_shutdown([] { services::sync_client().stop(); });
}

}  // namespace

// Takes the settings by value and moves them into the App, so the caller's object is left alone
// unless the caller moves it in.
std::unique_ptr<App> build_application(Settings settings) {
  // The shop computer records its unexpected failures as crash reports from the start.
  if (!settings.is_cloud()) core::install_crash_reports(settings.data_dir);
  // The parameter is moved from here on, which is why is_cloud and data_dir are read above this
  // line.
  auto application = std::make_unique<App>(std::move(settings));
  http::Router& router = application->router();
  // Read back from the App because the parameter no longer holds the values; a startup callback
  // goes on using this reference after the function has returned.
  const Settings& s = application->settings();
  // Routers in their fixed order, then the health and description routes.
  api::access::add_auth_routes(router);
  api::master::add_record_routes(router);
  api::access::add_user_routes(router);
  api::master::add_branch_routes(router);
  api::scan::add_routes(router);
  api::master::add_code_routes(router);
  api::trade::add_sale_routes(router);
  api::orders::add_routes(router);
  api::stock::add_operation_routes(router);
  api::stock::add_count_routes(router);
  api::purchases::add_routes(router);
  api::documents::add_list_routes(router);
  api::documents::add_undo_routes(router);
  api::regulatory::add_routes(router);
  api::reports::add_routes(router);
  api::local::add_setup_routes(router);
  api::local::add_sync_routes(router);
  api::local::add_scale_routes(router);
  api::local::add_printing_routes(router);
  api::local::add_ui_error_routes(router);
  api::local::add_display_routes(router);
  api::local::add_fiscal_routes(router);
  api::pricing::add_routes(router);
  api::fx::add_routes(router);
  api::money::add_party_routes(router);
  api::money::add_routes(router);
  api::money::add_check_routes(router);
  api::sync::add_routes(router);
  api::org::add_routes(router);
  api::admin::add_org_routes(router);
  // The one route group here that is also given the settings.
  api::system::add_routes(router, s);
  register_startup(application->lifecycle(), s);
  return application;
}

}  // namespace market::app
