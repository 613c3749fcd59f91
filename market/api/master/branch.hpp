#pragma once

#include "market/http/router.hpp"

namespace market::api::master {

// `/api/branch` (the current branch, its settings and organisation, and saving them) and
// `/api/audit` (the audit log).
void add_branch_routes(http::Router& router);

}  // namespace market::api::master
