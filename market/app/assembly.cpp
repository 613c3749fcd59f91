#include "market/api/local/ui_error.hpp"
#include "market/api/system.hpp"
#include "market/app/app.hpp"
#include "market/core/crash.hpp"

namespace market::app {

std::unique_ptr<App> build_application(Settings settings) {
  // The shop computer records its unexpected failures as crash reports from the start.
  if (!settings.is_cloud()) core::install_crash_reports(settings.data_dir);
  auto application = std::make_unique<App>(std::move(settings));
  Router& router = application->router();
  const Settings& s = application->settings();
  // Routers in their fixed order, then the health and description routes.
  api::local::add_ui_error_routes(router);
  api::system::add_routes(router, s);
  return application;
}

}  // namespace market::app
