#pragma once

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// Whether `row` (of a table with `branch_id`) belongs to a branch other than the context's. A
// row without a branch belongs to the whole organisation, and a context without a branch (an
// owner on the cloud who picked none) acts for every branch, so neither is another branch's.
bool of_another_branch(const Ctx& ctx, const db::Row& row);

}  // namespace market::services
