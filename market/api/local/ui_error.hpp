#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// POST /api/local/ui-error: the web interface reports a failure it caught; recorded as a
// crash report of kind "arayuz". Shop computer only, no sign-in.
void add_ui_error_routes(http::Router& router);

}  // namespace market::api::local
