/*
 * Small read helpers for reports that fetch chosen columns instead of whole rows. `select_columns`
 * builds and runs the statement from a prepared query; `rows_by_id` and `names_of` use it to build
 * lookup maps keyed by id. Values in a returned row stand in the order in which the columns were
 * asked for.
 */
#include "market/services/reports/common/report_reads.hpp"

#include "market/db/sql.hpp"

namespace market::services {
namespace {

// Bounds the number of placeholders in one statement: 1200 ids are read as 500, 500 and 200.
constexpr std::size_t IDS_PER_READ = 500;

}  // namespace

// The static string gives a null value something to refer to that outlives the call.
const std::string& text_of(const db::Value& value) {
  static const std::string empty;
  return value.is_null() ? empty : value.as_text();
}

std::int64_t int_of(const db::Value& value) {
  return value.is_null() ? 0 : value.as_int();
}

// `prefix` goes in unquoted before each name, so a table alias must bring its own dot.
std::string column_list(const std::vector<std::string_view>& columns, std::string_view prefix) {
  std::string out;
  for (std::string_view column : columns) {
    if (!out.empty()) out += ", ";
    out += std::string(prefix) + db::quote_ident(column);
  }
  return out;
}

// `tail` is appended as it is: it must start with a space and hold no placeholders, because only
// the query's parameters are bound.
db::ResultSet select_columns(Ctx& ctx, const db::Table& table, const db::Query& query,
                             const std::vector<std::string_view>& columns, std::string_view tail) {
  const std::string sql = "SELECT " + column_list(columns) + " FROM " +
                          db::quote_ident(table.name()) + query.where_sql() + std::string(tail);
  return ctx.db.select(sql, query.params());
}

// An empty set never calls `read`, so no statement with an empty id list is built.
void for_chunks_of(const std::set<std::string>& ids,
                   const std::function<void(const std::vector<db::Value>&)>& read) {
  auto next = ids.begin();
  while (next != ids.end()) {
    std::vector<db::Value> chunk;
    for (; next != ids.end() && chunk.size() < IDS_PER_READ; ++next) chunk.emplace_back(*next);
    read(chunk);
  }
}

std::map<std::string, std::vector<db::Value>, std::less<>> rows_by_id(
    Ctx& ctx, const db::Table& table, const std::set<std::string>& ids,
    const std::vector<std::string_view>& columns) {
  // The id is read first to serve as the map key and then removed, so index 0 of a stored row is
  // the first of `columns`. Ids without a row are absent from the map.
  std::vector<std::string_view> read = {"id"};
  read.insert(read.end(), columns.begin(), columns.end());
  std::map<std::string, std::vector<db::Value>, std::less<>> out;
  for_chunks_of(ids, [&](const std::vector<db::Value>& chunk) {
    db::Query query = ctx.q(table, false);
    query.where_in("id", chunk);
    for (auto& row : select_columns(ctx, table, query, read).rows) {
      const std::string id = row[0].as_text();
      row.erase(row.begin());
      out.emplace(id, std::move(row));
    }
  });
  return out;
}

std::map<std::string, std::string, std::less<>> names_of(Ctx& ctx, const db::Table& table,
                                                         bool branch) {
  std::map<std::string, std::string, std::less<>> out;
  for (const auto& row : select_columns(ctx, table, ctx.q(table, branch), {"id", "name"}).rows) {
    out.emplace(row[0].as_text(), row[1].as_text());
  }
  return out;
}

}  // namespace market::services
