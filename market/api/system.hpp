#pragma once

#include "market/config.hpp"
#include "market/http/router.hpp"

namespace market::api::system {

// `/api/health` in both modes; on the shop computer also `/api/_openapi.json` and
// `/api/_swagger`, which describe every route of `router` at the time of the request.
// `router` must outlive the server.
void add_routes(http::Router& router, const Settings& settings);

}  // namespace market::api::system
