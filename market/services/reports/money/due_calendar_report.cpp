/*
 * Answers what falls due in a range in two ways: as a full calendar and as a bare count with its
 * sum. The calendar turns instalments and cheques or notes into a common `Due` record, merges and
 * sorts them, then looks up the parties in bulk. The count lets the database do the arithmetic.
 * Both take their range and base conditions from the same helpers, but the open-amount test and
 * the sign rule are written once in C++ and once in SQL, so a change to one must be made in the
 * other.
 */
#include <algorithm>
#include <set>

#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/reports/common/report_dates.hpp"
#include "market/services/reports/common/report_reads.hpp"
#include "market/services/reports/common/report_rows.hpp"
#include "market/services/reports/ledger_reports.hpp"

namespace market::services {
namespace {

using db::quote_ident;
using nlohmann::json;

// One calendar row before its party is looked up. `amount` is signed: positive for money to come
// in on a cheque or note, negative for money to be paid out.
struct Due {
  std::string due, type, party_id;
  std::string unknown_party;  // the name shown when the party is not known
  std::int64_t amount;
};

// Each end defaults on its own, so giving only `to` still reaches back to the earliest date.
// Bounds are YYYY-MM-DD text, whose alphabetical order is also date order.
DateRange due_range(const ReportParams& params) {
  return {params.from.empty() ? "0000-00-00" : params.from,
          params.to.empty() ? days_after(core::today(), 30) : params.to};
}

db::Query due_between(Ctx& ctx, const db::Table& table, const DateRange& range) {
  db::Query query = ctx.q(table, false);
  query.where("due_date", db::Cmp::ge, range.from).where("due_date", db::Cmp::le, range.to);
  return query;
}

// The cheques and notes that are still to be paid or cashed.
db::Query checks_due_between(Ctx& ctx, const DateRange& range) {
  db::Query query = due_between(ctx, db::models::checks(), range);
  query.where_in("status", {"portfoy", "verildi"});
  return query;
}

// SELECT COUNT(*), SUM({amount}) FROM {table} WHERE {query's conditions}{extra}; the values of
// `amount` are bound first.
DueCounts count_and_sum(Ctx& ctx, const db::Table& table, const db::Query& query,
                        const std::string& amount, db::Params params, const std::string& extra) {
  // The placeholders in `amount` stand in the SELECT list, ahead of those in WHERE, so their
  // values must precede the query's.
  params.insert(params.end(), query.params().begin(), query.params().end());
  // SUM over no rows is null in SQL; COALESCE turns it into 0, so an empty range gives 0 and 0.
  const db::ResultSet read =
      ctx.db.select("SELECT COUNT(*), COALESCE(SUM(" + amount + "), 0) FROM " +
                        quote_ident(table.name()) + query.where_sql() + extra,
                    params);
  return {read.rows.at(0)[0].as_int(), read.rows.at(0)[1].as_int()};
}

std::vector<Due> open_installments(Ctx& ctx, const DateRange& range) {
  const auto& table = db::models::installments();
  std::vector<Due> out;
  for (const auto& row : select_columns(ctx, table, due_between(ctx, table, range),
                                        {"due_date", "no", "party_id", "amount", "paid"})
                             .rows) {
    // Only the unpaid part is due: 1000 with 400 paid leaves 600. Instalments paid in full or
    // overpaid are skipped.
    const std::int64_t open = int_of(row[3]) - int_of(row[4]);
    if (open <= 0) continue;
    out.push_back(
        {text_of(row[0]), "Taksit " + std::to_string(int_of(row[1])), text_of(row[2]), "?", open});
  }
  return out;
}

std::vector<Due> open_checks(Ctx& ctx, const DateRange& range) {
  std::vector<Due> out;
  for (const auto& row :
       select_columns(ctx, db::models::checks(), checks_due_between(ctx, range),
                      {"due_date", "direction", "kind", "party_id", "drawer", "amount"})
           .rows) {
    // The direction picks both the wording and the sign: a received cheque of 500 enters as 500,
    // an issued one as -500.
    const bool received = text_of(row[1]) == "alinan";
    const std::string type = std::string(received ? "Alınan " : "Verilen ") +
                             (text_of(row[2]) == "cek" ? "çek" : "senet");
    const std::int64_t amount = int_of(row[5]);
    // The drawer's name serves as the fallback if the party cannot be found.
    out.push_back(
        {text_of(row[0]), type, text_of(row[3]), text_of(row[4]), received ? amount : -amount});
  }
  return out;
}

}  // namespace

ReportResult due_calendar(Ctx& ctx, const ReportParams& params) {
  const DateRange range = due_range(params);
  std::vector<Due> dues = open_installments(ctx, range);
  const std::vector<Due> checks = open_checks(ctx, range);
  dues.insert(dues.end(), checks.begin(), checks.end());
  // Instalments were placed first and the sort is stable, so on the same due date they stay ahead
  // of cheques and notes.
  std::stable_sort(dues.begin(), dues.end(),
                   [](const Due& a, const Due& b) { return a.due < b.due; });
  std::set<std::string> ids;
  for (const Due& due : dues) {
    // Entries without a party are kept out of the lookup; they find no match below and show their
    // fallback name.
    if (!due.party_id.empty()) ids.insert(due.party_id);
  }
  const auto parties = rows_by_id(ctx, db::models::parties(), ids, {"name", "phone"});
  std::vector<json> rows;
  for (const Due& due : dues) {
    const auto party = parties.find(due.party_id);
    const bool known = party != parties.end();
    rows.push_back({{"due", due.due},
                    {"type", due.type},
                    {"name", known ? text_of(party->second[0]) : due.unknown_party},
                    {"phone", known ? text_of(party->second[1]) : ""},
                    {"amount", due.amount}});
  }
  ReportResult result{"Vade takvimi (taksit, çek, senet)",
                      {{"due", "Vade", "date"},
                       {"type", "Tür", "text"},
                       {"name", "Cari", "text"},
                       {"phone", "Telefon", "text"},
                       {"amount", "Tutar", "money"}}};
  // The total is a net figure, since issued cheques and notes enter it as negative amounts.
  append_rows(result, std::move(rows), {"amount"});
  return result;
}

DueCounts due_counts(Ctx& ctx, const ReportParams& params) {
  const DateRange range = due_range(params);
  const auto& installments = db::models::installments();
  // The extra condition matches the calendar's skipping of paid instalments. It can start with AND
  // because `due_between` has already put date conditions into the WHERE clause.
  const DueCounts open =
      count_and_sum(ctx, installments, due_between(ctx, installments, range),
                    quote_ident("amount") + " - " + quote_ident("paid"), {},
                    " AND " + quote_ident("amount") + " > " + quote_ident("paid"));
  // The bound "alinan" fills the placeholder in CASE, which gives the same signs as `open_checks`.
  // With 600 open on an instalment, 500 received and 300 issued, the result is 3 rows and 600 +
  // 500 - 300 = 800.
  const DueCounts checks =
      count_and_sum(ctx, db::models::checks(), checks_due_between(ctx, range),
                    "CASE WHEN " + quote_ident("direction") + " = ? THEN " + quote_ident("amount") +
                        " ELSE -" + quote_ident("amount") + " END",
                    {"alinan"}, "");
  return {open.rows + checks.rows, open.amount + checks.amount};
}

}  // namespace market::services
