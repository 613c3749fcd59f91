#pragma once

#include "market/app/router.hpp"

namespace market::api::data {

// The master data and lists under "/api": `/api/m/{table}`, `/api/users`, `/api/branch` and
// `/api/audit`.
void add_routes(app::Router& router);

}  // namespace market::api::data
