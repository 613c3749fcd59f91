/*
 * Adds up one day's sale documents and cash movements with grouped SQL and shapes the totals into
 * one JSON object. day_summary settles the day once and hands it to add_documents and
 * add_movements, which each write their own keys into that object, and to cash_expected, which
 * works from balances up to the day rather than from the day's rows.
 */
#include "market/services/money/cash/day_summary.hpp"

#include <algorithm>
#include <map>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/money/cash/cash_dates.hpp"

namespace market::services {
namespace {

using db::quote_ident;
using nlohmann::json;

// The rows of `query` dated on `day`.
db::Query& on_day(db::Query& query, const std::string& day) {
  // For 2026-11-08 this keeps "2026-11-08" and "2026-11-08T10:00:00" alike, while "2026-11-09"
  // already sorts above the upper bound.
  return query.where("date", db::Cmp::ge, day).where("date", db::Cmp::lt, day + "T99");
}

// "SELECT {columns} FROM {table} WHERE {query's conditions} GROUP BY {group}"
db::ResultSet grouped(Ctx& ctx, const db::Table& table, const db::Query& query,
                      const std::string& columns, const std::string& group) {
  // The conditions and the parameters must come from the same query so that they match. Columns
  // and group enter the SQL as they are, so callers build them from quoted fixed names.
  return ctx.db.select("SELECT " + columns + " FROM " + quote_ident(table.name()) +
                           query.where_sql() + " GROUP BY " + group,
                       query.params());
}

// SUM over nothing but NULLs is NULL in SQL; COALESCE makes it 0 so that it can be read as an
// integer.
std::string sum_of(std::string_view column) {
  return "COALESCE(SUM(" + quote_ident(column) + "), 0)";
}

void add_documents(Ctx& ctx, const std::string& day, json& out) {
  const db::Table& documents = db::models::documents();
  db::Query query = ctx.q(documents);
  on_day(query, day)
      .where("status", db::Cmp::ne, "iptal")
      .where_in("doc_type", {"satis", "satis_iade"});
  // GROUP BY gives no row for a type without documents that day, so the zeros are set first to
  // keep every key present.
  out.update({{"sales_count", 0},
              {"sales_total", 0},
              {"sales_kdv", 0},
              {"credit_total", 0},
              {"returns_total", 0}});
  const std::string columns = quote_ident("doc_type") + ", COUNT(*), " + sum_of("total") + ", " +
                              sum_of("kdv") + ", " + sum_of("credit");
  for (const auto& row : grouped(ctx, documents, query, columns, quote_ident("doc_type")).rows) {
    if (row[0].as_text() == "satis") {
      out["sales_count"] = row[1].as_int();
      out["sales_total"] = row[2].as_int();
      out["sales_kdv"] = row[3].as_int();
      out["credit_total"] = row[4].as_int();
    } else {
      // The where_in above admits only two types, so a row that is not satis is a satis_iade.
      out["returns_total"] = row[2].as_int();
    }
  }
}

// A sum may belong to an account the query does not return; it is kept under the name "?" so that
// the listed amounts still add up to the day's total.
json by_account(Ctx& ctx, const std::map<std::string, std::int64_t>& sums) {
  std::map<std::string, db::RowPtr> visible;
  for (const db::RowPtr& account : ctx.q(db::models::cash_accounts()).all()) {
    visible[account->id()] = account;
  }
  json out = json::array();
  for (const auto& [id, amount] : sums) {
    const auto it = visible.find(id);
    const bool seen = it != visible.end();
    out.push_back({{"id", id},
                   {"name", seen ? it->second->text("name") : "?"},
                   {"kind", seen ? it->second->text("kind") : ""},
                   {"amount", amount}});
  }
  // An empty kind marks an unknown account: when just one of the two is unknown, the known one
  // goes first. The stable sort leaves accounts of the same name in id order, as the map delivered
  // them.
  std::stable_sort(out.begin(), out.end(), [](const json& a, const json& b) {
    const bool a_unknown = a["kind"] == "";
    const bool b_unknown = b["kind"] == "";
    if (a_unknown != b_unknown) return b_unknown;
    return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
  });
  return out;
}

// One query grouped by account, method and kind feeds all four results, so each row's amount is
// added to every total it belongs to.
void add_movements(Ctx& ctx, const std::string& day, json& out) {
  const db::Table& moves = db::models::cash_moves();
  db::Query query = ctx.q(moves);
  on_day(query, day);
  const std::string group =
      quote_ident("account_id") + ", " + quote_ident("method") + ", " + quote_ident("kind");
  std::map<std::string, std::int64_t> accounts;
  json methods = json::object();
  std::int64_t collections = 0;
  std::int64_t expenses = 0;
  for (const auto& row : grouped(ctx, moves, query, group + ", " + sum_of("amount"), group).rows) {
    const std::int64_t amount = row[3].as_int();
    accounts[row[0].as_text()] += amount;
    json& method = methods[row[1].as_text()];
    // Indexing a JSON object with a new key inserts null, so the first amount is assigned and
    // later ones are added.
    method = method.is_null() ? amount : method.get<std::int64_t>() + amount;
    if (row[2].as_text() == "tahsilat") collections += amount;
    // Expenses are booked as negative movements; subtracting -2500 raises the reported total by
    // 2500.
    if (row[2].as_text() == "gider") expenses -= amount;
  }
  out["by_method"] = std::move(methods);
  out["by_account"] = by_account(ctx, accounts);
  out["collections"] = collections;
  out["expenses"] = expenses;
}

// What the branch's cash drawers held at the end of `day`.
std::int64_t cash_expected(Ctx& ctx, const std::string& day) {
  const std::map<std::string, std::int64_t> balances = account_balances_until(ctx, day);
  std::int64_t total = 0;
  for (const db::RowPtr& drawer : ctx.q(db::models::cash_accounts()).where("kind", "kasa").all()) {
    const auto it = balances.find(drawer->id());
    // A drawer with no entry among the balances counts as 0.
    if (it != balances.end()) total += it->second;
  }
  return total;
}

}  // namespace

json day_summary(Ctx& ctx, const std::optional<std::string>& day) {
  const std::string d = business_day(day);
  json out = {{"date", d}};
  add_documents(ctx, d, out);
  add_movements(ctx, d, out);
  out["cash_expected"] = cash_expected(ctx, d);
  return out;
}

}  // namespace market::services
