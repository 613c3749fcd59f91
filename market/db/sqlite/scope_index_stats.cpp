#include "market/db/sqlite/scope_index_stats.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "market/db/session.hpp"
#include "market/db/sql.hpp"

namespace market::db {
namespace {

// As many rows as the planner assumes of a table it knows nothing about, so that the stated
// indexes weigh against the others on the same scale: every row has the one value.
constexpr const char* ASSUMED_ROWS = "1000000";

bool is_scope_column(const std::string& column) {
  return column == "org_id" || column == "branch_id";
}

// The stat of an index made of scope columns, optionally followed by the synchronisation
// sequence (unique per row), or empty for any other index.
std::string scope_stat(const std::vector<std::string>& columns) {
  std::size_t scope = 0;
  while (scope < columns.size() && is_scope_column(columns[scope])) ++scope;
  const bool then_seq = scope + 1 == columns.size() && columns[scope] == "seq";
  if (scope == 0 || (scope != columns.size() && !then_seq)) return "";
  std::string stat = ASSUMED_ROWS;
  for (std::size_t i = 0; i < scope; ++i) stat += std::string(" ") + ASSUMED_ROWS;
  if (then_seq) stat += " 1";
  return stat;
}

// Index name → (table, stat) for every index of scope columns (and the sequence).
std::map<std::string, std::pair<std::string, std::string>> scope_indexes(Session& session) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  const auto indexes = session.select(
      "SELECT \"name\", \"tbl_name\" FROM \"sqlite_master\" WHERE \"type\" = 'index'");
  for (const auto& row : indexes.rows) {
    const std::string index = row[0].as_text();
    std::vector<std::string> columns;
    for (const auto& column : session.select("PRAGMA index_info(" + quote_ident(index) + ")").rows)
      columns.push_back(column[2].as_text());
    const std::string stat = scope_stat(columns);
    if (!stat.empty()) out[index] = {row[1].as_text(), stat};
  }
  return out;
}

std::map<std::string, std::string> stored_stats(Session& session) {
  std::map<std::string, std::string> out;
  const bool exists =
      !session.select("SELECT 1 FROM \"sqlite_master\" WHERE \"name\" = 'sqlite_stat1'").empty();
  if (!exists) return out;
  for (const auto& row :
       session.select("SELECT \"idx\", \"stat\" FROM \"sqlite_stat1\" WHERE \"idx\" IS NOT NULL")
           .rows) {
    out[row[0].as_text()] = row[1].as_text();
  }
  return out;
}

}  // namespace

void state_scope_index_stats(Session& session) {
  const auto stored = stored_stats(session);
  bool changed = false;
  for (const auto& [index, table_and_stat] : scope_indexes(session)) {
    const auto& [table, stat] = table_and_stat;
    const auto it = stored.find(index);
    if (it != stored.end() && it->second == stat) continue;
    if (!changed) {
      // ANALYZE of the one-row counter table makes `sqlite_stat1` where it is missing.
      session.execute_schema("ANALYZE \"seq_counter\"");
      changed = true;
    }
    session.execute("DELETE FROM \"sqlite_stat1\" WHERE \"idx\" = ?", {Value(index)});
    session.execute("INSERT INTO \"sqlite_stat1\" (\"tbl\", \"idx\", \"stat\") VALUES (?, ?, ?)",
                    {Value(table), Value(index), Value(stat)});
  }
  // The planner reads the statistics when it loads the schema; this makes it read them again.
  if (changed) session.execute_schema("ANALYZE \"sqlite_schema\"");
}

}  // namespace market::db
