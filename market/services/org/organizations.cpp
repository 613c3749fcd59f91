/*
 * Lists, creates and edits organisations for the operator. The listing runs grouped queries over
 * branches, devices and documents, keeps each result in a map keyed by organisation id, and joins
 * the maps in memory while walking the organisations. Creation checks the required fields and the
 * e-mail, then hands over to create_org. Editing copies a fixed set of keys from the request body
 * to the row and commits once.
 */
#include "market/services/org/organizations.hpp"

#include <map>

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/sql.hpp"
#include "market/services/common/context.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Only these keys are copied from a request; others are ignored. A key added here must be a column
// of the organisations table, because edit_org dereferences the result of the column lookup.
constexpr const char* EDITABLE[] = {"name",  "legal_name", "tax_office", "tax_no",
                                    "phone", "email",      "notes"};

// `aggregate` of each organisation's rows of `table` meeting `condition`, by organisation id.
std::map<std::string, db::Value> per_org(db::Session& session, const db::Table& table,
                                         const std::string& aggregate, const std::string& condition,
                                         const db::Params& params) {
  const std::string org = db::quote_ident("org_id");
  const db::ResultSet result =
      session.select("SELECT " + org + ", " + aggregate + " FROM " + db::quote_ident(table.name()) +
                         " WHERE " + condition + " GROUP BY " + org,
                     params);
  std::map<std::string, db::Value> out;
  // Organisations with no matching row get no entry at all, so readers of the map must handle a
  // missing key.
  for (const auto& row : result.rows) out[row[0].as_text()] = row[1];
  return out;
}

std::int64_t count_of(const std::map<std::string, db::Value>& counts, const std::string& org) {
  const auto it = counts.find(org);
  // Grouping yields no row for an empty group, so a missing organisation counts as 0.
  return it == counts.end() ? 0 : it->second.as_int();
}

}  // namespace

json list_orgs(db::Session& session) {
  // One grouped query per figure keeps the number of queries fixed, however many organisations
  // there are.
  const auto branches = per_org(session, db::models::branches(), "COUNT(*)",
                                db::quote_ident("deleted") + " = ?", {db::Value(false)});
  const auto devices = per_org(session, db::models::devices(), "COUNT(*)",
                               db::quote_ident("revoked") + " = ?", {db::Value(false)});
  // per_org always writes a WHERE clause, so a condition that is true for all rows stands in for
  // no filter.
  const auto seen = per_org(session, db::models::devices(),
                            "MAX(" + db::quote_ident("last_seen") + ")", "1 = 1", {});
  const auto sales = per_org(session, db::models::documents(), "COUNT(*)",
                             db::quote_ident("doc_type") + " = ?", {db::Value("satis")});
  json out = json::array();
  for (const db::RowPtr& org :
       session.query(db::models::organizations()).order_by("created_at", db::Order::desc).all()) {
    json entry = to_dict(*org);
    const auto last = seen.find(org->id());
    entry["branches"] = count_of(branches, org->id());
    entry["devices"] = count_of(devices, org->id());
    entry["last_seen"] = last == seen.end() ? json() : last->second.to_json();
    entry["sales"] = count_of(sales, org->id());
    out.push_back(std::move(entry));
  }
  return out;
}

json create_org_for_operator(db::Session& session, const NewOrg& org) {
  // Absent, empty and whitespace-only texts all count as blank. The test also guarantees that
  // owner_email holds a value before it is dereferenced below.
  const auto blank = [](const std::optional<std::string>& text) {
    return !text || core::trim(*text).empty();
  };
  if (core::trim(org.name).empty() || blank(org.owner_email) || blank(org.owner_password)) {
    throw core::BizError("Firma adı, sahibin e-postası ve şifresi zorunlu");
  }
  const std::string email = core::ascii_lower(core::trim(*org.owner_email));
  if (session.query(db::models::users()).where("email", email).count() > 0) {
    throw core::BizError("Bu e-posta zaten kayıtlı");
  }
  const CreatedOrg created = create_org(session, org);
  return {
      {"org_id", created.org_id}, {"branch_id", created.branch_id}, {"owner_id", created.owner_id}};
}

json edit_org(db::Session& session, const std::string& org_id, const json& body) {
  db::RowPtr org = session.get(db::models::organizations(), org_id);
  if (!org) throw core::HttpError(404);
  const db::Table& table = db::models::organizations();
  for (const char* key : EDITABLE) {
    const auto it = body.find(key);
    // An absent key leaves its column as it was, whereas a key sent as null clears it.
    if (it == body.end()) continue;
    // Null and "" bypass the column conversion and are stored as empty text. A text of blanks is
    // not empty here and goes through column_value.
    const bool empty =
        it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
    org->set(key, empty ? db::Value("") : column_value(table, *table.find(key), *it));
  }
  // The commit follows the whole loop, so an exception on a later key leaves the earlier ones
  // uncommitted.
  session.commit();
  return to_dict(*org);
}

}  // namespace market::services
