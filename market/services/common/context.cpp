/*
 * Ties database access to the acting organisation and branch. New rows are stamped with both,
 * queries are narrowed to them, and rows fetched by key pass through `refuse_unless_ours` before a
 * caller sees them. Audit entries are created through `create`, so they carry the same stamps.
 */
#include "market/services/common/context.hpp"

#include <map>

#include "market/core/errors.hpp"
#include "market/core/security/perms.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/transactions.hpp"

namespace market::services {

void Ctx::need(std::string_view perm) const {
  if (perms.contains(std::string(perm))) return;
  throw core::BizError("Bu işlem için yetkiniz yok: " + core::perm_label(perm), "yetki", 403);
}

db::RowPtr Ctx::create(const db::Table& table, const Fields& fields) {
  db::RowPtr row = db::Row::create(table);
  row->set("org_id", org_id);
  if (db::models::is_org_wide(table.name()) || !branch_id) {
    row->set("branch_id", nullptr);
  } else {
    row->set("branch_id", *branch_id);
  }
  // Applied after the stamps, so a caller's own `org_id` or `branch_id` replaces the context's.
  for (const auto& [column, value] : fields) row->set(column, value);
  return db.add(row);
}

db::Query Ctx::q(const db::Table& table, bool branch, bool include_deleted) const {
  db::Query query = db.query(table);
  query.where("org_id", org_id);
  // Rows with a null branch are kept too, as they are shared by the whole organisation.
  if (branch && branch_id && table.has("branch_id")) query.where_or_null("branch_id", *branch_id);
  if (!include_deleted && table.has("deleted")) query.where("deleted", false);
  return query;
}

db::RowPtr Ctx::get(const db::Table& table, std::string_view id, std::string_view what) const {
  db::RowPtr row = id.empty() ? nullptr : db.get(table, id);
  // The lookup is by primary key alone, so organisation and deletion are checked here.
  refuse_unless_ours(table, row.get(), what);
  return row;
}

std::vector<db::RowPtr> Ctx::get_each(const db::Table& table, const std::vector<std::string>& ids,
                                      std::string_view what) const {
  std::vector<db::Value> wanted;
  // Holds views into `ids`, which stays unchanged meanwhile. For ids "a", "", "a" only one "a" is
  // queried.
  std::set<std::string_view> asked;
  for (const std::string& id : ids) {
    if (!id.empty() && asked.insert(id).second) wanted.emplace_back(id);
  }
  std::map<std::string, db::RowPtr, std::less<>> found;
  if (!wanted.empty()) {
    for (db::RowPtr& row : db.query(table).where_in(table.primary_key().name, wanted).all()) {
      found.emplace(row->id(), std::move(row));
    }
  }
  std::vector<db::RowPtr> rows;
  // Walks the ids as given, since the query promises no order. An empty or unknown id has no entry
  // in `found`, becomes null and is refused.
  for (const std::string& id : ids) {
    const auto it = found.find(id);
    rows.push_back(it == found.end() ? nullptr : it->second);
    refuse_unless_ours(table, rows.back().get(), what);
  }
  return rows;
}

void Ctx::refuse_unless_ours(const db::Table& table, const db::Row* row,
                             std::string_view what) const {
  // The same "not found" error covers missing, foreign and deleted rows, so the reply does not
  // reveal that another organisation's row exists.
  if (!row || row->text("org_id") != org_id || (table.has("deleted") && row->boolean("deleted"))) {
    throw core::BizError(std::string(what) + " bulunamadı", "bulunamadi", 404);
  }
}

void Ctx::audit(std::string_view action, std::string_view entity, std::string_view entity_id,
                std::string_view detail) {
  create(db::models::audit_log(), {{"user_name", user_name},
                                   {"action", action},
                                   {"entity", entity},
                                   {"entity_id", entity_id},
                                   {"detail", core::first_chars(detail, 2000)}});
}

nlohmann::json to_dict(const db::Row& row, const std::set<std::string>& excluded) {
  nlohmann::json out = row.to_json();
  for (const std::string& name : excluded) out.erase(name);
  return out;
}

}  // namespace market::services
