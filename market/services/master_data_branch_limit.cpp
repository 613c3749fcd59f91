/*
 * Compares the acting user's branch with the row's and throws when they differ.
 */
#include "market/services/master_data_branch_limit.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

void check_branch_limit(Ctx& ctx, const db::Row& row) {
  if (!ctx.user_id || ctx.role == "owner" || ctx.role == "superadmin") return;
  if (!row.table().has("branch_id") || row.is_null("branch_id")) return;
  // The limit comes from the user's own record, not from ctx.branch_id, which is the branch being
  // worked in.
  const db::RowPtr user = ctx.db.get(db::models::users(), *ctx.user_id);
  if (!user || user->is_null("branch_id") || user->text("branch_id").empty()) return;
  if (user->text("branch_id") != row.text("branch_id")) {
    throw core::BizError("Bu şubeye erişiminiz yok", "yetki", 403);
  }
}

}  // namespace market::services
