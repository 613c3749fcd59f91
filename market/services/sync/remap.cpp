#include "market/services/sync/remap.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/service.hpp"
#include "market/db/sql.hpp"
#include "market/services/common/doc_numbers.hpp"

namespace market::services {
namespace {

std::int64_t count_of(const std::string& text) {
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void move_doc_counters(db::Session& session, std::string_view old_branch,
                       std::string_view new_branch) {
  const std::string from = doc_counter_prefix(old_branch);
  const std::string to = doc_counter_prefix(new_branch);
  // Keys from "docno:{old}:" up to, not including, the same text with ";" (":" + 1) at its end.
  const std::string past = from.substr(0, from.size() - 1) + ";";
  const std::string kv = db::quote_ident(db::models::kv().name());
  const db::ResultSet counters = session.select(
      "SELECT \"key\", \"value\" FROM " + kv + " WHERE \"key\" >= ? AND \"key\" < ?", {from, past});
  for (const auto& row : counters.rows) {
    const std::string key = row[0].as_text();
    const std::string moved = to + key.substr(from.size());
    const std::int64_t count =
        std::max(count_of(row[1].kind() == db::ValueKind::text ? row[1].as_text() : ""),
                 count_of(db::kv_get(session, moved)));
    db::kv_set(session, moved, std::to_string(count));
    session.execute("DELETE FROM " + kv + " WHERE \"key\" = ?", {key});
  }
}

}  // namespace

void remap_local_data(db::Session& session, std::string_view old_org, std::string_view old_branch,
                      std::string_view new_org, std::string_view new_branch) {
  const db::Table& branches = db::models::branches();
  session.execute(
      "UPDATE " + db::quote_ident(branches.name()) + " SET \"deleted\" = ? WHERE \"id\" = ?",
      {true, old_branch});
  for (const db::Table* table : db::models::sync_tables()) {
    if (table == &branches) continue;
    const std::string name = db::quote_ident(table->name());
    session.execute("UPDATE " + name + " SET \"org_id\" = ? WHERE \"org_id\" = ?",
                    {new_org, old_org});
    if (!old_branch.empty()) {
      session.execute("UPDATE " + name + " SET \"branch_id\" = ? WHERE \"branch_id\" = ?",
                      {new_branch, old_branch});
    }
  }
  if (!old_branch.empty() && old_branch != new_branch) {
    move_doc_counters(session, old_branch, new_branch);
  }
}

}  // namespace market::services
