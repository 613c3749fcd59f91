/*
 * Loads a cash account and refuses it with status 403 when of_another_branch places its row
 * outside the request's branch; the lookup's own refusal comes first.
 */
#include "market/services/money/cash/branch_account.hpp"

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/services/common/branch_scope.hpp"

namespace market::services {

db::RowPtr branch_account(Ctx& ctx, const std::string& account_id, std::string_view what) {
  db::RowPtr account = ctx.get(db::models::cash_accounts(), account_id, what);
  if (of_another_branch(ctx, *account)) {
    throw core::BizError(std::string(what) + " bu şubenin değil", "hata", 403);
  }
  return account;
}

}  // namespace market::services
