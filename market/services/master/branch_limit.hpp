#pragma once

#include <optional>
#include <string>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The branch the acting user is limited to; nullopt when the user may work in every branch:
// no limit on the user row, an owner or the operator (whom the request guard lets work in any
// branch), or a context without a user.
std::optional<std::string> caller_branch_limit(Ctx& ctx);

// Refuses a change to `row` by a user limited to one branch when the row belongs to another
// branch: core::BizError "Bu şubeye erişiminiz yok", code "yetki", status 403. Rows without a
// branch (the whole organisation's) stay open to everyone who holds the permission.
void check_branch_limit(Ctx& ctx, const db::Row& row);

}  // namespace market::services
