/*
 * Inserts, ignores or overwrites one row according to whether it is stored already and whose `hlc`
 * text is greater.
 */
#include "market/services/sync/apply_row.hpp"

#include "market/db/models/registry.hpp"

namespace market::services {
namespace {

std::string_view incoming_hlc(const SyncFields& fields) {
  const auto it = fields.find("hlc");
  if (it == fields.end() || it->second.kind() != db::ValueKind::text) return "";
  return it->second.as_text();
}

}  // namespace

Applied apply_row(db::Session& session, const db::Table& table, const SyncFields& fields,
                  db::RowPtr& stored) {
  if (!stored) {
    db::RowPtr row = db::Row::create(table);
    for (const auto& [column, value] : fields) row->set(column, value);
    stored = session.add(std::move(row));
    return Applied::ok;
  }
  // An equal stamp is stale too, so a row delivered twice changes nothing the second time. Without
  // an incoming `hlc` the comparison is with the empty text, which never wins.
  if (stored->text("hlc") >= incoming_hlc(fields)) return Applied::stale;
  for (const auto& [column, value] : fields) {
    if (!db::models::is_secret(table.name(), column)) stored->set(column, value);
  }
  return Applied::ok;
}

}  // namespace market::services
