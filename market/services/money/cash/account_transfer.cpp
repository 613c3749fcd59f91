/*
 * Moves money between two cash accounts by creating two cash movements and committing them
 * together. Accounts, amount, fee and date are checked in that order before the first row is
 * created, so a refusal leaves nothing to undo.
 */
#include "market/services/money/cash/account_transfer.hpp"

#include "market/core/errors.hpp"
#include "market/core/security/uid.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/money/cash/branch_account.hpp"
#include "market/services/money/cash/cash_dates.hpp"

namespace market::services {

nlohmann::json transfer_between_accounts(Ctx& ctx, const AccountTransferRequest& request) {
  ctx.need("cash.manage");
  const db::RowPtr from = branch_account(ctx, request.from_id.value_or(""), "Kaynak hesap");
  const db::RowPtr to = branch_account(ctx, request.to_id.value_or(""), "Hedef hesap");
  const std::int64_t amount = request.amount.value_or(0);
  if (amount <= 0 || from->id() == to->id()) {
    throw core::BizError("Geçerli tutar ve iki farklı hesap seçin");
  }
  // A fee equal to the amount passes: the target then gets a movement of 0.
  if (request.fee < 0 || request.fee > amount) {
    throw core::BizError("Masraf 0 ile transfer tutarı arasında olmalı");
  }
  const std::string date = movement_date(request.date);
  const std::string description = !request.description.empty()
                                      ? request.description
                                      : from->text("name") + " → " + to->text("name");
  // Made once, outside the loop, so that both movements carry the same id and can be matched
  // later.
  const std::string transfer_id = core::uid();
  // With amount 10000 and fee 250 the source gets -10000 and the target 9750; the two rows add up
  // to -250, the fee.
  for (const auto& [account, amount_in] :
       {std::pair<const db::Row&, std::int64_t>{*from, -amount}, {*to, amount - request.fee}}) {
    ctx.create(db::models::cash_moves(), {{"account_id", account.id()},
                                          {"amount", amount_in},
                                          {"kind", "virman"},
                                          {"date", date},
                                          {"transfer_id", transfer_id},
                                          {"description", description},
                                          {"user_name", ctx.user_name}});
  }
  ctx.db.commit();
  return {{"ok", true}};
}

}  // namespace market::services
