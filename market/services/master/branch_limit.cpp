/*
 * Finds the one branch a caller is tied to and refuses rows of other branches. In
 * caller_branch_limit nullopt means no limit, which check_branch_limit lets through.
 */
#include "market/services/master/branch_limit.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

std::optional<std::string> caller_branch_limit(Ctx& ctx) {
  if (!ctx.user_id || ctx.role == "owner" || ctx.role == "superadmin") return std::nullopt;
  const db::RowPtr user = ctx.db.get(db::models::users(), *ctx.user_id);
  if (!user || user->is_null("branch_id") || user->text("branch_id").empty()) return std::nullopt;
  return user->text("branch_id");
}

void check_branch_limit(Ctx& ctx, const db::Row& row) {
  // Rows that belong to no branch pass before the user is looked up, which spares them that read.
  if (!row.table().has("branch_id") || row.is_null("branch_id")) return;
  const std::optional<std::string> limit = caller_branch_limit(ctx);
  if (limit && *limit != row.text("branch_id")) {
    throw core::BizError("Bu şubeye erişiminiz yok", "yetki", 403);
  }
}

}  // namespace market::services
