#pragma once

#include "market/app/router.hpp"

namespace market::api::access {

// `/api/users`: the organisation's users, and saving one.
void add_user_routes(app::Router& router);

}  // namespace market::api::access
