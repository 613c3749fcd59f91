/*
 * Totals stock movements per product inside the database and hands the result back as maps keyed
 * by product id. Both queries share one GROUP BY tail, and each takes its WHERE text and its
 * parameters from the same query object, so the two stay in step.
 */
#include "market/services/reports/stock/sold_quantities.hpp"

#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/reports/common/report_reads.hpp"

namespace market::services {
namespace {

using db::quote_ident;

const std::string& group_by_product() {
  static const std::string tail = " GROUP BY " + quote_ident("product_id");
  return tail;
}

}  // namespace

std::map<std::string, std::int64_t> sold_since(Ctx& ctx, const std::string& start) {
  const auto& moves = db::models::stock_moves();
  db::Query query = ctx.q(moves, false);
  query.where_in("kind", {"satis", "satis_iade"}).where("date", db::Cmp::ge, start);
  std::map<std::string, std::int64_t> out;
  const db::ResultSet read = ctx.db.select(
      "SELECT " + quote_ident("product_id") + ", SUM(" + quote_ident("qty") + ") FROM " +
          quote_ident(moves.name()) + query.where_sql() + group_by_product(),
      query.params());
  // Sales are stored negative, so the sum changes sign: -5000 sold and +1000 returned sum to -4000
  // and come out as 4000. More returned than sold gives a negative figure.
  for (const auto& row : read.rows) out[text_of(row[0])] = -int_of(row[1]);
  return out;
}

std::map<std::string, std::string> last_sales(Ctx& ctx, const std::set<std::string>& product_ids) {
  const auto& moves = db::models::stock_moves();
  std::map<std::string, std::string> out;
  // The ids form a set, so no product repeats across chunks and its MAX is not overwritten by a
  // later one.
  for_chunks_of(product_ids, [&](const std::vector<db::Value>& chunk) {
    db::Query query = ctx.q(moves, false);
    query.where("kind", "satis").where_in("product_id", chunk);
    const db::ResultSet read = ctx.db.select(
        "SELECT " + quote_ident("product_id") + ", MAX(" + quote_ident("date") + ") FROM " +
            quote_ident(moves.name()) + query.where_sql() + group_by_product(),
        query.params());
    for (const auto& row : read.rows) out[text_of(row[0])] = text_of(row[1]);
  });
  return out;
}

}  // namespace market::services
