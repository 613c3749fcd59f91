#pragma once

#include "market/http/router.hpp"

namespace market::api::admin {

// The operator's organisations: `GET /api/admin/orgs` (every business with its counts),
// `POST /api/admin/orgs` (a new business with its owner) and `POST /api/admin/orgs/{org_id}`
// (its details). Operator only.
void add_org_routes(http::Router& router);

}  // namespace market::api::admin
