/*
 * Builds a party's statement from two reads of its ledger and one of its instalments. The days are
 * checked first, then the party is fetched; the entries before the range collapse into an opening
 * sum, and the entries within it are listed while a running balance grows from that sum. Both
 * ledger reads start from entries_of, so they cover the same set of entries and differ in their
 * date bounds alone. Dates are compared as text, which works because ISO dates sort in calendar
 * order.
 */
#include "market/services/money/credit/statement.hpp"

#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/money/payments/payment_schedule.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The day `text`, absent when empty; refused in Turkish when it is no calendar date.
std::optional<std::string> day_of(const std::optional<std::string>& text, const char* what) {
  if (!text || text->empty()) return std::nullopt;
  if (!is_iso_date(*text)) {
    throw core::BizError(std::string(what) + " tarihi geçersiz: " + core::first_chars(*text, 40) +
                         " (YYYY-AA-GG olmalı)");
  }
  return text;
}

db::Query entries_of(Ctx& ctx, const std::string& party_id) {
  db::Query query = ctx.q(db::models::ledger(), false);
  query.where("party_id", party_id);
  return query;
}

// The bound is strict, and a bare day sorts before the same day with a time: "2026-03-01T08:00" is
// not below "2026-03-01", so that entry belongs to the rows and not to the opening. SUM over no
// rows is NULL, which COALESCE turns into 0.
std::int64_t opening_balance(Ctx& ctx, const std::string& party_id, const std::string& from) {
  db::Query before = entries_of(ctx, party_id);
  before.where("date", db::Cmp::lt, from);
  return ctx.db
      .scalar("SELECT COALESCE(SUM(" + db::quote_ident("amount") + "), 0) FROM " +
                  db::quote_ident(db::models::ledger().name()) + before.where_sql(),
              before.params())
      .as_int();
}

json open_installments(Ctx& ctx, const std::string& party_id) {
  json out = json::array();
  for (const db::RowPtr& row : ctx.q(db::models::installments(), false)
                                   .where("party_id", party_id)
                                   .order_by("due_date")
                                   .order_by("no")
                                   .all()) {
    // The two columns are compared after loading, so settled instalments are read as well and
    // skipped here.
    if (row->integer("paid") < row->integer("amount")) out.push_back(to_dict(*row));
  }
  return out;
}

}  // namespace

json statement(Ctx& ctx, const std::string& party_id, const std::optional<std::string>& date_from,
               const std::optional<std::string>& date_to) {
  const std::optional<std::string> from = day_of(date_from, "Başlangıç");
  const std::optional<std::string> to = day_of(date_to, "Bitiş");
  const db::RowPtr party = ctx.get(db::models::parties(), party_id, "Cari");

  const std::int64_t opening = from ? opening_balance(ctx, party_id, *from) : 0;
  db::Query listed = entries_of(ctx, party_id);
  // A day's entries are dated within it: "YYYY-MM-DD" ≤ date ≤ "YYYY-MM-DDT99".
  if (from) listed.where("date", db::Cmp::ge, *from);
  // No hour reaches 99, so an entry at "2026-03-31T23:59" still falls within an end day of
  // 2026-03-31.
  if (to) listed.where("date", db::Cmp::le, *to + "T99");
  // Creation time breaks ties between equal dates, so that the running balance follows the order
  // of entry.
  listed.order_by("date").order_by("created_at");

  // Without a start day the opening is 0, since no earlier entry is left out. From an opening of
  // 1000, entries of 500 and -700 show balances of 1500 and 800.
  std::int64_t balance = opening;
  json rows = json::array();
  for (const db::RowPtr& entry : listed.all()) {
    const std::int64_t amount = entry->integer("amount");
    balance += amount;
    json row = to_dict(*entry);
    row["borc"] = amount > 0 ? amount : 0;
    row["alacak"] = amount < 0 ? -amount : 0;
    row["bakiye"] = balance;
    rows.push_back(std::move(row));
  }
  // The open instalments are not narrowed to the date range: they show what is unpaid now.
  return {{"party", to_dict(*party)},
          {"opening", opening},
          {"rows", std::move(rows)},
          {"balance", balance},
          {"open_installments", open_installments(ctx, party_id)}};
}

}  // namespace market::services
