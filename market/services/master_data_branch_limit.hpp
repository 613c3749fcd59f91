#pragma once

#include "market/db/row.hpp"
#include "market/services/context.hpp"

namespace market::services {

// Refuses a change to `row` by a user limited to one branch when the row belongs to another
// branch: core::BizError "Bu şubeye erişiminiz yok", code "yetki", status 403. Rows without a
// branch (the whole organisation's) stay open to everyone who holds the permission. Owners
// and the operator, whom the request guard lets work in any branch, are not limited; nor is
// a context without a user.
void check_branch_limit(Ctx& ctx, const db::Row& row);

}  // namespace market::services
