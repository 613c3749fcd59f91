#pragma once

#include "market/app/router.hpp"

namespace market::api::master {

// `/api/branch` (the current branch, its settings and organisation, and saving them) and
// `/api/audit` (the audit log).
void add_branch_routes(app::Router& router);

}  // namespace market::api::master
