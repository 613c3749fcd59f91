/*
 * Reads and edits the row of the context's branch, together with its organisation's row. Reading
 * and saving both start from `current_branch`, which refuses a context without a branch. A save
 * checks the shape of the nested objects, changes the rows in the session, queues the audit entry,
 * commits, and then answers with a fresh `read_branch`, so the reply has the same form as a plain
 * read.
 */
#include "market/services/common/branch.hpp"

#include <array>
#include <string_view>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// The one settings key that is removed from replies and skipped when settings are merged.
constexpr std::string_view INTEGRATIONS = "entegrasyon";

// Only the listed names are copied from a request, so other keys in the body are ignored. Each
// name must also be a column of the table, because `store_texts` dereferences the column lookup
// directly.
constexpr std::array<std::string_view, 11> BRANCH_FIELDS = {"name",
                                                            "address",
                                                            "city",
                                                            "district",
                                                            "phone",
                                                            "bayi_izin_no",
                                                            "gln",
                                                            "sorumlu_yonetici",
                                                            "sorumlu_diploma_no",
                                                            "recete_yetki_no",
                                                            "receipt_footer"};

constexpr std::array<std::string_view, 6> ORG_FIELDS = {"name",   "legal_name", "tax_office",
                                                        "tax_no", "phone",      "email"};

db::RowPtr current_branch(Ctx& ctx) {
  if (!ctx.branch_id) throw core::BizError("Şube bulunamadı", "bulunamadi", 404);
  return ctx.get(db::models::branches(), *ctx.branch_id, "Şube");
}

// Each of `fields` present in `source` stored on `row`, null as the empty text.
template <std::size_t N>
void store_texts(db::Row& row, const std::array<std::string_view, N>& fields, const json& source) {
  const db::Table& table = row.table();
  for (std::string_view field : fields) {
    const auto it = source.find(field);
    // An absent field keeps its stored value, while a null one is turned into the empty text
    // below.
    if (it == source.end()) continue;
    const json value = it->is_null() ? json("") : *it;
    row.set(field, column_value(table, *table.find(field), value));
  }
}

// The object sent under `key`, or nullptr when absent or null.
const json* sent_object(const json& body, std::string_view key, std::string_view what) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  if (!it->is_object()) {
    throw core::BizError("Geçersiz değer: " + std::string(what) + " bir nesne olmalı");
  }
  // Points into `body`, so it is valid only while the body is alive and unchanged.
  return &*it;
}

void merge_settings(db::Row& branch, const json& sent) {
  // Works on a copy and stores the whole object back. With {"a": {"x": 1, "y": 2}} stored and
  // {"a": {"x": 3}} sent, the result is {"a": {"x": 3}}: `y` is lost, while other top-level keys
  // stay.
  json settings = branch.json("settings");
  if (!settings.is_object()) settings = json::object();
  for (const auto& [key, value] : sent.items()) {
    if (key != INTEGRATIONS) settings[key] = value;
  }
  branch.set("settings", settings);
}

}  // namespace

json branch_setting(Ctx& ctx, std::string_view key) {
  const db::RowPtr branch = current_branch(ctx);
  const json& settings = branch->json("settings");
  if (!settings.is_object()) return nullptr;
  const auto it = settings.find(key);
  return it == settings.end() ? json() : *it;
}

json read_branch(Ctx& ctx) {
  const db::RowPtr branch = current_branch(ctx);
  json out = to_dict(*branch);
  // Erasing by key throws on a JSON value that is not an object, hence the test first.
  if (out["settings"].is_object()) out["settings"].erase(std::string(INTEGRATIONS));
  const db::RowPtr org = ctx.db.get(db::models::organizations(), ctx.org_id);
  out["org"] = org ? to_dict(*org) : json();
  return out;
}

json save_branch(Ctx& ctx, const json& body) {
  ctx.need("settings.manage");
  const db::RowPtr branch = current_branch(ctx);
  // Both objects are checked before the first `set`, so a malformed request is refused with the
  // rows untouched.
  const json* settings = sent_object(body, "settings", "branches.settings");
  const json* org_fields = sent_object(body, "org", "org");
  store_texts(*branch, BRANCH_FIELDS, body);
  if (settings) merge_settings(*branch, *settings);
  if (org_fields && (ctx.role == "owner" || ctx.role == "superadmin")) {
    if (const db::RowPtr org = ctx.db.get(db::models::organizations(), ctx.org_id)) {
      store_texts(*org, ORG_FIELDS, *org_fields);
    }
  }
  // Queued before the commit so that the entry and the change are written together.
  ctx.audit("ayarlar", "branches", branch->id());
  ctx.db.commit();
  return read_branch(ctx);
}

}  // namespace market::services
