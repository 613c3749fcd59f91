/*
 * Books money received from or paid to a party as a cash movement and a ledger entry of opposite
 * sign, and for a collection goes on to settle instalments. Party, amount, direction, date and
 * account are checked before the first row is created, but the exchange rate is worked out only
 * when the ledger entry is built. The commit therefore has to stay behind all of these steps, so
 * that a late refusal stores nothing.
 */
#include "market/services/money/cash/collect.hpp"

#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/fx/rates.hpp"
#include "market/services/money/cash/branch_account.hpp"
#include "market/services/money/cash/cash_dates.hpp"
#include "market/services/money/credit/installment_settlement.hpp"
#include "market/services/money/payments/payment_shadow.hpp"
#include "market/services/money/payments/sale_payments.hpp"

namespace market::services {
namespace {

// Lets only two words through, because collect uses the result as the sign of the amounts, the
// kind of both rows and the audit action.
std::string direction_of(const CollectRequest& request) {
  const std::string direction = request.direction.empty() ? "tahsilat" : request.direction;
  if (direction != "tahsilat" && direction != "odeme") {
    throw core::BizError("Geçersiz yön: " + core::first_chars(direction, 40) +
                         " (tahsilat veya odeme olmalı)");
  }
  return direction;
}

// A named account goes through the branch check; otherwise the method decides the kind of default
// account, so the caller must fill in an empty method first.
db::RowPtr account_of(Ctx& ctx, const CollectRequest& request, const std::string& method) {
  if (request.account_id && !request.account_id->empty()) {
    return branch_account(ctx, *request.account_id);
  }
  return default_account(ctx, method_account_kind(method));
}

// The foreign-currency shadow of `kurus` for a party kept in `currency`.
std::int64_t shadow_of(Ctx& ctx, const std::string& currency, std::int64_t kurus, double fx_rate) {
  if (currency.empty()) return 0;
  // A rate of 0, below 0 or NaN fails the comparison and gives way to the current rate.
  const double r = fx_rate > 0 ? fx_rate : rate(ctx, currency);
  try {
    return shadow_amount(kurus, r);
  } catch (const std::overflow_error&) {
    // Turns the arithmetic error into a refusal the user can read.
    throw core::BizError("Kur geçersiz");
  }
}

}  // namespace

nlohmann::json collect(Ctx& ctx, const CollectRequest& request) {
  ctx.need("cash.manage");
  const db::RowPtr party = ctx.get(db::models::parties(), request.party_id.value_or(""), "Cari");
  const std::int64_t amount = request.amount.value_or(0);
  if (amount <= 0) throw core::BizError("Tutar girin");
  const std::string direction = direction_of(request);
  const std::string date = movement_date(request.date);
  const std::string method = request.method.empty() ? "nakit" : request.method;
  const db::RowPtr account = account_of(ctx, request, method);

  // A collection of 5000 puts +5000 in the account and -5000 in the party's ledger; a payment of
  // 5000 does the reverse.
  const std::int64_t sign = direction == "tahsilat" ? 1 : -1;
  const std::string description = !request.description.empty() ? request.description
                                  : sign > 0                   ? "Tahsilat"
                                                               : "Ödeme";
  const db::RowPtr move = ctx.create(db::models::cash_moves(),
                                     {{"account_id", account->id()},
                                      {"amount", sign * amount},
                                      {"kind", direction},
                                      {"method", method},
                                      {"date", date},
                                      {"party_id", party->id()},
                                      {"description", description + " — " + party->text("name")},
                                      {"user_name", ctx.user_name}});
  const std::string& currency = party->text("currency");
  // Created after the cash movement because it stores that row's id. The shadow amount is computed
  // from the signed amount, so both columns point the same way.
  ctx.create(db::models::ledger(),
             {{"party_id", party->id()},
              {"amount", -sign * amount},
              {"kind", direction},
              {"date", date},
              {"cash_move_id", move->id()},
              {"description", description},
              {"fx_code", currency},
              {"fx_amount", shadow_of(ctx, currency, -sign * amount, request.fx_rate)},
              {"user_name", ctx.user_name}});
  // Payments to a party leave instalments alone.
  if (sign > 0) settle_installments(ctx, party->id(), amount, request.installment_id);
  ctx.audit(direction, "parties", party->id(),
            party->text("name") + " " + core::fmt_tl(amount) + " " + method);
  ctx.db.commit();
  // Read after the ledger entry is booked, so the balance includes it.
  return {{"ok", true}, {"balance", party_balance(ctx, party->id())}};
}

}  // namespace market::services
