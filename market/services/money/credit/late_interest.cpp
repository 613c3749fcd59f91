/*
 * Computes the interest a party owes on its overdue debts and, when asked, posts it to the ledger.
 * A rate goes from the request through rate_from, is resolved against the branch setting by
 * monthly_interest_rate, and reaches late_interest as a plain percentage. That function reads the
 * party and its open debts, sums the interest debt by debt and hands a positive total to book. The
 * charged-to day on the party row links one posting to the next: it is read before the sum and
 * moved to today in the same commit as the ledger entry. A preview takes the same path without the
 * lock and the booking.
 */
#include "market/services/money/credit/late_interest.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/services/money/credit/day_numbers.hpp"
#include "market/services/money/credit/open_debts.hpp"

namespace market::services {
namespace {

constexpr double DEFAULT_MONTHLY_RATE = 3;
constexpr const char* CHARGED_TO = "interest_charged_to";

// The shortest text that reads back as `rate`: 3, 2.5.
std::string rate_text(double rate) {
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code can be left unread.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, rate).ptr);
}

double branch_rate(Ctx& ctx) {
  if (!ctx.branch_id) return DEFAULT_MONTHLY_RATE;
  const db::RowPtr branch = ctx.db.get(db::models::branches(), *ctx.branch_id);
  if (!branch) return DEFAULT_MONTHLY_RATE;
  const nlohmann::json& settings = branch->json("settings");
  const auto it = settings.find("vade_farki_aylik");
  if (it == settings.end() || !it->is_number()) return DEFAULT_MONTHLY_RATE;
  const double rate = it->get<double>();
  // A stored 0 is kept, so a branch can charge no interest, whereas a 0 in the request leads here.
  return std::isfinite(rate) && rate >= 0 ? rate : DEFAULT_MONTHLY_RATE;
}

// The divisor 3000 is 100 for the percentage times 30 for the month: 100000 kuruş at 3 percent for
// 20 days is 100000 × 3 × 20 ÷ 3000 = 2000. Each debt is rounded by itself before it is added.
std::int64_t interest_on(const PartyDebts& party, double monthly_rate, std::int64_t today,
                         std::optional<std::int64_t> charged_to) {
  const core::Decimal rate = core::Decimal::of_double(monthly_rate);
  std::int64_t total = 0;
  for (const OpenDebt& debt : party.debts) {
    // Counting from the later day leaves out days already charged: due on day 100, charged to day
    // 110 and today 130 gives 20 days. Without a charged-to day the due day stands.
    const std::int64_t from = std::max(debt.due_day, charged_to.value_or(debt.due_day));
    const std::int64_t days = today - from;
    if (days <= 0) continue;
    // debt × rate ÷ 100 × days ÷ 30, rounded once.
    const std::int64_t interest = (core::Decimal::of(debt.amount) * rate * core::Decimal::of(days))
                                      .round_div(3000, core::Rounding::half_even);
    if (__builtin_add_overflow(total, interest, &total)) throw std::overflow_error("interest");
  }
  return total;
}

void book(Ctx& ctx, db::Row& party, std::int64_t amount, double monthly_rate,
          const std::string& today) {
  ctx.create(db::models::ledger(),
             {{"party_id", party.id()},
              {"amount", amount},
              {"kind", "vade_farki"},
              {"date", core::now_local()},
              {"description", "Vade farkı (aylık %" + rate_text(monthly_rate) + ")"},
              {"user_name", ctx.user_name}});
  // Goes into the same commit as the ledger entry; saved apart, a failure between them would lose
  // these days or charge them twice.
  party.set(CHARGED_TO, today);
  ctx.audit("vade_farki", "parties", party.id(), core::fmt_tl(amount));
  ctx.db.commit();
}

}  // namespace

std::optional<double> rate_from(const nlohmann::json& sent) {
  if (sent.is_number()) return sent.get<double>();
  // Other JSON types are dumped to text, so `true` or an object fails the parse below and shows up
  // in the message.
  const std::string text = sent.is_string() ? sent.get<std::string>() : sent.dump();
  if (sent.is_null() || text.empty()) return std::nullopt;
  std::string dotted = text;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  double rate = 0;
  // Parsing stops at the first character that does not fit, so the end is compared too: "2,5x" and
  // "1.234,5" are refused. Texts such as "inf" do parse here and are refused by
  // monthly_interest_rate.
  const auto [end, error] = std::from_chars(dotted.data(), dotted.data() + dotted.size(), rate);
  if (error != std::errc() || end != dotted.data() + dotted.size()) {
    throw core::BizError("Vade farkı oranı geçersiz: " + core::first_chars(text, 40));
  }
  return rate;
}

double monthly_interest_rate(Ctx& ctx, std::optional<double> rate) {
  if (rate && (!std::isfinite(*rate) || *rate < 0)) {
    throw core::BizError("Vade farkı oranı geçersiz: " + rate_text(*rate));
  }
  return rate && *rate > 0 ? *rate : branch_rate(ctx);
}

std::int64_t late_interest(Ctx& ctx, const std::string& party_id, double monthly_rate, bool post) {
  // Debts and charged-to day must be read after the lock, or two postings could both start from
  // the old day.
  if (post) {
    ctx.db.begin_write();
    db::lock_org(ctx.db, ctx.org_id);
  }
  const db::RowPtr party = ctx.get(db::models::parties(), party_id, "Cari");
  const std::string today_text = core::today();
  const std::int64_t today = *day_number(today_text);
  const std::vector<PartyDebts> debts = open_debts(ctx, party_id, today);
  if (debts.empty()) return 0;
  const db::Value& charged = party->get(CHARGED_TO);
  // A stored text that gives no day counts as never charged, so interest runs from the due days.
  const std::optional<std::int64_t> charged_to =
      charged.is_null() ? std::nullopt : day_number(charged.as_text());

  std::int64_t amount = 0;
  try {
    // The query named one party, so the non-empty list holds exactly one group.
    amount = interest_on(debts.front(), monthly_rate, today, charged_to);
  } catch (const std::overflow_error&) {
    throw core::BizError("Vade farkı hesaplanamadı: tutar çok büyük");
  }
  if (post && amount > 0) {
    ctx.need("cash.manage");
    book(ctx, *party, amount, monthly_rate, today_text);
  }
  return amount;
}

}  // namespace market::services
