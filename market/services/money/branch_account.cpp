/*
 * Looks up a cash account and refuses one that belongs to another branch; an account without a
 * branch passes, as does every account found when the context has no branch.
 */
#include "market/services/money/branch_account.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

db::RowPtr branch_account(Ctx& ctx, const std::string& account_id, std::string_view what) {
  db::RowPtr account = ctx.get(db::models::cash_accounts(), account_id, what);
  const bool foreign = ctx.branch_id && !account->is_null("branch_id") &&
                       account->text("branch_id") != *ctx.branch_id;
  if (foreign) throw core::BizError(std::string(what) + " bu şubenin değil", "hata", 403);
  return account;
}

}  // namespace market::services
