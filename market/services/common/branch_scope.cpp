/*
 * Compares a row's branch with the context's; a missing branch on either side gives false.
 */
#include "market/services/common/branch_scope.hpp"

namespace market::services {

bool of_another_branch(const Ctx& ctx, const db::Row& row) {
  return ctx.branch_id && !row.is_null("branch_id") && row.text("branch_id") != *ctx.branch_id;
}

}  // namespace market::services
