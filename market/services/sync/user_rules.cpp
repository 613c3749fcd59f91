/*
 * Limits what a pushed user row can change by rewriting its decoded fields before they are
 * applied. A new user is checked for the owner role and for a free e-mail, while a stored one has
 * its protected columns put back to their stored values. Except for a new owner, a forbidden
 * change is replaced and not refused, so the other columns of the row still go through.
 */
#include "market/services/sync/user_rules.hpp"

#include "market/db/models/master.hpp"

namespace market::services {
namespace {

bool is_owner(const SyncFields& fields) {
  const auto it = fields.find("role");
  return it != fields.end() && it->second == db::Value("owner");
}

void keep_stored(SyncFields& fields, const db::Row& stored, std::string_view column) {
  // Written even when the push did not send the column; applying the stored value then changes
  // nothing.
  fields.insert_or_assign(std::string(column), stored.get(column));
}

void adjust_new_email(db::Session& session, SyncFields& fields,
                      std::set<std::string, std::less<>>& emails_taken) {
  const auto it = fields.find("email");
  // Without an e-mail there is nothing to claim, so several new users may come without one.
  if (it == fields.end() || it->second.kind() != db::ValueKind::text ||
      it->second.as_text().empty()) {
    return;
  }
  const std::string email = it->second.as_text();
  // The set is asked first, which also spares the query when an earlier row of this push took the
  // address.
  const bool taken = emails_taken.contains(email) ||
                     session.query(db::models::users()).where("email", email).count() > 0;
  if (taken) {
    it->second = db::Value();
  } else {
    emails_taken.insert(email);
  }
}

}  // namespace

bool adjust_user(db::Session& session, const std::string& org_id, SyncFields& fields,
                 const db::Row* stored, std::set<std::string, std::less<>>& emails_taken) {
  if (!stored) {
    if (is_owner(fields)) return false;
    adjust_new_email(session, fields, emails_taken);
    return true;
  }
  if (stored->text("org_id") != org_id) return true;
  keep_stored(fields, *stored, "email");
  if (stored->text("role") == "owner") {
    for (const char* column : {"role", "extra_perms", "active", "deleted", "branch_id"}) {
      keep_stored(fields, *stored, column);
    }
  } else if (is_owner(fields)) {
    // A cashier sent as owner keeps the stored role, while a new name in the same row is still
    // accepted.
    keep_stored(fields, *stored, "role");
  }
  return true;
}

}  // namespace market::services
