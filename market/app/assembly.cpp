#include "market/api/system.hpp"
#include "market/app/app.hpp"

namespace market::app {

std::unique_ptr<App> build_application(Settings settings) {
  auto application = std::make_unique<App>(std::move(settings));
  Router& router = application->router();
  const Settings& s = application->settings();
  // Routers in their fixed order, then the health and description routes.
  api::system::add_routes(router, s);
  return application;
}

}  // namespace market::app
