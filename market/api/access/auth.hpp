#pragma once

#include "market/http/router.hpp"

namespace market::api::access {

// `/api/auth/...`: the PIN screen's users, sign-in, the profile, password and PIN changes,
// the password change from the sign-in screen and the role and permission tables.
void add_auth_routes(http::Router& router);

}  // namespace market::api::access
