#pragma once

#include "market/http/router.hpp"

namespace market::api::access {

// `/api/users`: the organisation's users, and saving one.
void add_user_routes(http::Router& router);

}  // namespace market::api::access
