/*
 * Compares a party's foreign-currency balance, valued at today's stored rate, with its lira
 * balance, and posts the gap to the ledger. fx_summary reads both sums and works out the
 * difference without posting; post_exchange_diff builds on it, writes one ledger entry when the
 * gap is not 0, and commits.
 */
#include "market/services/fx/party.hpp"

#include <fmt/format.h>

#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/fx/rates.hpp"

namespace market::services {
namespace {

using db::quote_ident;

// `amount` × `rate` to the nearest integer, ties to even, in exact decimal arithmetic (the
// rate read through its shortest text), so no kuruş depends on binary rounding.
std::int64_t at_rate(std::int64_t amount, double rate) {
  // Ties go to the even neighbour: 5 at 0.5 is 2.5 and gives 2, while 7 at 0.5 is 3.5 and gives 4.
  return (core::Decimal::of(amount) * core::Decimal::of_double(rate))
      .round(core::Rounding::half_even);
}

}  // namespace

std::int64_t party_fx_balance(Ctx& ctx, const std::string& party_id, const std::string& code) {
  db::Query entries =
      ctx.q(db::models::ledger(), false).where("party_id", party_id).where("fx_code", code);
  // The condition text and its bound values must come from the same query object, or the
  // placeholders would not match. COALESCE turns the NULL that SUM gives over no rows into 0.
  const db::Value sum =
      ctx.db.scalar("SELECT COALESCE(SUM(" + quote_ident("fx_amount") + "), 0) FROM " +
                        quote_ident(db::models::ledger().name()) + entries.where_sql(),
                    entries.params());
  return sum.is_null() ? 0 : sum.as_int();
}

std::optional<nlohmann::json> fx_summary(Ctx& ctx, const std::string& party_id) {
  const db::RowPtr party = ctx.get(db::models::parties(), party_id, "Cari");
  const std::string currency = party->text("currency");
  // Returns before any rate is read, so a lira party needs neither a rate nor a fetch.
  if (currency.empty()) return std::nullopt;
  const std::int64_t balance_fx = party_fx_balance(ctx, party_id, currency);
  const std::int64_t balance_tl = party_balance(ctx, party_id);
  // May refresh the rate record and store it in this transaction without committing; that is left
  // to the caller.
  const double r = rate(ctx, currency);
  const std::int64_t tl_at_rate = at_rate(balance_fx, r);
  // With balance_fx 10000, a rate of 34.5 and balance_tl 340000, tl_at_rate is 345000 and
  // kur_farki 5000. A positive difference raises what the party owes, a negative one lowers it.
  return nlohmann::json{{"currency", currency},     {"balance_fx", balance_fx},
                        {"balance_tl", balance_tl}, {"rate", r},
                        {"tl_at_rate", tl_at_rate}, {"kur_farki", tl_at_rate - balance_tl}};
}

nlohmann::json post_exchange_diff(Ctx& ctx, const std::string& party_id) {
  ctx.need("cash.manage");
  std::optional<nlohmann::json> summary = fx_summary(ctx, party_id);
  if (!summary) throw core::BizError("Bu cari dövizli değil");
  const std::int64_t difference = (*summary)["kur_farki"];
  if (difference != 0) {
    // Sets the lira amount but no fx_code or fx_amount, because the difference corrects the lira
    // side of the account. In the example above the lira balance becomes 345000, so posting again
    // at the same rate finds 0.
    ctx.create(db::models::ledger(),
               {{"party_id", party_id},
                {"amount", difference},
                {"kind", "kur_farki"},
                {"date", core::now_local()},
                {"description",
                 fmt::format("Kur farkı ({} {:.4f})", (*summary)["currency"].get<std::string>(),
                             (*summary)["rate"].get<double>())},
                {"user_name", ctx.user_name}});
    ctx.audit("kur_farki", "parties", party_id, fmt::format("{} kuruş", difference));
  }
  // Runs for a difference of 0 too, which keeps a rate record refreshed by fx_summary.
  ctx.db.commit();
  (*summary)["posted"] = difference;
  return *summary;
}

}  // namespace market::services
