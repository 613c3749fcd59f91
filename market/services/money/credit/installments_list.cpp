/*
 * Lists instalments with their party's name, optionally for one party or only those still open.
 * The filters, order and limit run in the database, and a second query then fetches the names for
 * the rows that came back.
 */
#include "market/services/money/credit/installments_list.hpp"

#include <map>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"

namespace market::services {
namespace {

using db::quote_ident;

// The ids may repeat when a party has several instalments; that does not change what an IN list
// matches, and the map holds one name per party.
std::map<std::string, std::string> party_names(Ctx& ctx, const std::vector<db::RowPtr>& rows) {
  std::vector<db::Value> ids;
  for (const db::RowPtr& row : rows) ids.emplace_back(row->text("party_id"));
  std::map<std::string, std::string> names;
  if (ids.empty()) return names;
  for (const db::RowPtr& party : ctx.q(db::models::parties()).where_in("id", ids).all()) {
    names[party->id()] = party->text("name");
  }
  return names;
}

}  // namespace

nlohmann::json list_installments(Ctx& ctx, const std::string& party_id, bool open_only) {
  const db::Table& installments = db::models::installments();
  db::Query query = ctx.q(installments, false);
  if (!party_id.empty()) query.where("party_id", party_id);
  std::string sql = db::select_sql(installments) + query.where_sql();
  if (open_only) {
    // Filtering in SQL makes the limit count open rows only; dropping settled rows after the read
    // could return too few. A null paid counts as 0, so an untouched instalment is open.
    sql += " AND COALESCE(" + quote_ident("paid") + ", 0) < " + quote_ident("amount");
  }
  // Instalments due on the same day are grouped by party, then by number. Past the limit, the
  // latest due are cut off.
  sql += " ORDER BY " + quote_ident("due_date") + ", " + quote_ident("party_id") + ", " +
         quote_ident("no") + " LIMIT " + db::number_text(MAX_INSTALMENT_ROWS);
  const std::vector<db::RowPtr> rows = ctx.db.load(installments, sql, query.params());
  const std::map<std::string, std::string> names = party_names(ctx, rows);
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& row : rows) {
    nlohmann::json record = to_dict(*row);
    const auto name = names.find(row->text("party_id"));
    // A party that the name query did not return gets an empty name, and its instalment stays in
    // the list.
    record["party_name"] = name == names.end() ? "" : name->second;
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace market::services
