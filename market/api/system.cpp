/*
 * Registers the health check and, outside the cloud, the description of the API as JSON and as a
 * page. None of these routes has a guard, so they answer without a sign-in. The handlers are
 * lambdas that outlive this call and hold what they need themselves.
 */
#include "market/api/system.hpp"

#include "market/core/version.hpp"
#include "market/http/openapi.hpp"

namespace market::api::system {
namespace {

// The interactive page loads its script from the web folder, so the page itself holds no
// inline script.
constexpr const char* API_PAGE = R"(<!doctype html>
<html lang="tr">
<head>
<meta charset="utf-8">
<title>Tavilor Vododa API</title>
<link rel="stylesheet" href="/static/css/api-docs.css">
</head>
<body>
<main id="api-docs"><p>Yükleniyor…</p></main>
<script type="module" src="/static/js/api-docs.js"></script>
</body>
</html>
)";

}  // namespace

void add_routes(http::Router& router, const Settings& settings) {
  // Copied into the handler, because the `settings` reference need not live as long as the route.
  const std::string mode = settings.mode;
  router.add({"GET", "/api/health", http::Guard::none(),
              [mode](http::GuardedRequest&) {
                return http::Reply::json(
                    {{"ok", true}, {"version", std::string(core::VERSION)}, {"mode", mode}});
              },
              "Sunucunun çalıştığını ve sürümünü bildirir"});
  // In the cloud the two paths below stay unregistered, so a GET for them ends in the
  // application's JSON 404.
  if (settings.is_cloud()) return;
  // Held as a pointer so that the document is built from the live registry at each request and
  // includes routes added after this call.
  const http::Router* registry = &router;
  router.add({"GET", "/api/_openapi.json", http::Guard::none(),
              [registry](http::GuardedRequest&) {
                return http::Reply::json(http::openapi_document(*registry));
              },
              "API'nin makinece okunur tanımı"});
  router.add({"GET", "/api/_swagger", http::Guard::none(),
              [](http::GuardedRequest&) {
                return http::Reply::text(API_PAGE, "text/html; charset=utf-8");
              },
              "API'yi denemek için etkileşimli sayfa"});
}

}  // namespace market::api::system
