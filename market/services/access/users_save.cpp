/*
 * Creates or changes one user row from a JSON body, within what the caller may grant. save_user
 * settles the role, e-mail and target row first, then fills the row, partly through set_branch,
 * set_extra_perms and set_credentials. Those helpers can still throw after some fields are set, so
 * the commit must stay last. A caller saving their own row skips some checks and cannot change
 * their own role or active flag.
 */
#include "market/services/access/users_save.hpp"

#include <optional>

#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/perms.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/utf8.hpp"
#include "market/db/models/master.hpp"
#include "market/services/access/password_rules.hpp"
#include "market/services/master/branch_limit.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

using nlohmann::json;

const db::Table& users_table() {
  return db::models::users();
}

bool owner_or_operator(const Ctx& ctx) {
  return ctx.role == "owner" || ctx.role == "superadmin";
}

// The text sent for a text column of `users`; nullopt when absent, null or empty.
std::optional<std::string> sent_text(const json& body, std::string_view key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The lookup result is dereferenced at once, so `key` must name a column of the table.
  std::string text = column_value(users_table(), *users_table().find(key), *it).as_text();
  if (text.empty()) return std::nullopt;
  return text;
}

// A password or PIN sent as text or digits; nullopt when absent or empty. Any other value
// breaks the rule that `refusal` states.
std::optional<std::string> sent_secret(const json& body, std::string_view key,
                                       const char* refusal) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The number 1234 becomes "1234"; -1234 keeps its minus sign, which the PIN digit check then
  // refuses.
  if (it->is_number_integer()) return it->dump();
  if (!it->is_string()) throw core::BizError(refusal);
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return text;
}

std::string chosen_role(const Ctx& ctx, const json& body) {
  const std::string role = sent_text(body, "role").value_or("cashier");
  // An owner passes without can_manage_role but still cannot grant "superadmin". The check also
  // runs when callers save themselves, although save_user then leaves their role alone.
  if (role == "superadmin" || (!core::can_manage_role(ctx.role, role) && ctx.role != "owner")) {
    throw core::BizError("Bu rolü atama yetkiniz yok");
  }
  return role;
}

std::optional<std::string> chosen_email(Ctx& ctx, const json& body, const std::string& id) {
  const auto sent = sent_text(body, "email");
  if (!sent) return std::nullopt;
  std::string email = core::ascii_lower(core::trim(*sent));
  if (email.empty()) return std::nullopt;
  // Not narrowed to the organisation, because sign-in finds a live user by e-mail alone and takes
  // the oldest match.
  db::Query others = ctx.db.query(users_table()).where("email", email).where("deleted", false);
  // Without this, saving a user with an unchanged e-mail would collide with their own row.
  if (!id.empty()) others.where("id", db::Cmp::ne, id);
  if (others.first()) throw core::BizError("Bu e-posta başka kullanıcıda kayıtlı");
  return email;
}

db::RowPtr target_user(Ctx& ctx, const json& body, const std::string& id,
                       const std::optional<std::string>& limit) {
  if (id.empty()) {
    return ctx.create(users_table(), {{"name", sent_text(body, "name").value_or("Kullanıcı")}});
  }
  db::RowPtr user = ctx.get(users_table(), id, "Kullanıcı");
  // One's own row is returned before the branch and role checks, so callers can edit themselves
  // even when they may not manage their own role.
  if (user->id() == ctx.user_id) return user;
  // A user without a branch reaches further than a limited caller: with limit "A", a user on "A"
  // passes, while one on "B" or on none is refused.
  const bool outside_limit =
      limit && (user->is_null("branch_id") || user->text("branch_id") != *limit);
  // This tests the role the user holds now; chosen_role tested the one requested. Both are needed,
  // or a caller could demote someone they may not manage.
  if (outside_limit ||
      (!core::can_manage_role(ctx.role, user->text("role")) && ctx.role != "owner")) {
    throw core::BizError("Bu kullanıcıyı düzenleyemezsiniz");
  }
  return user;
}

// A caller limited to one branch could otherwise hand out a wider limit than their own.
void set_branch(Ctx& ctx, db::Row& user, const json& body,
                const std::optional<std::string>& limit) {
  const auto branch_id = sent_text(body, "branch_id");
  // An absent branch compares unequal to a set limit, so leaving it out is refused as well.
  if (limit && branch_id != limit) {
    throw core::BizError("Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz", "yetki", 403);
  }
  if (branch_id) {
    const db::RowPtr branch = ctx.db.get(db::models::branches(), *branch_id);
    // The row is fetched by id alone, so its organisation and deleted flag are checked here.
    if (!branch || branch->text("org_id") != ctx.org_id || branch->boolean("deleted")) {
      throw core::BizError("Şube bu firmaya ait değil");
    }
  }
  user.set("branch_id", branch_id ? db::Value(*branch_id) : db::Value());
}

json sent_perms(const json& body) {
  json perms = json::array();
  const auto it = body.find("extra_perms");
  if (it == body.end() || !it->is_array()) return perms;
  for (const json& p : *it) {
    // Entries that are not text are dropped, which lets set_extra_perms read each one as a string.
    if (p.is_string()) perms.push_back(p);
  }
  return perms;
}

void set_extra_perms(Ctx& ctx, db::Row& user, bool self, const json& body) {
  const json perms = sent_perms(body);
  if (!owner_or_operator(ctx)) {
    if (self) return;
    for (const json& p : perms) {
      if (!ctx.perms.contains(p.get<std::string>())) {
        throw core::BizError("Kendinizde olmayan bir yetkiyi veremezsiniz");
      }
    }
  }
  // Replaces the whole list: a body without `extra_perms` stores an empty array and clears earlier
  // grants.
  user.set("extra_perms", perms);
}

void set_credentials(db::Row& user, const json& body) {
  if (const auto password = sent_secret(body, "password", "Şifre en az 6 karakter")) {
    if (core::char_count(*password) < 6) throw core::BizError("Şifre en az 6 karakter");
    user.set("password_hash", core::hash_password(*password));
  }
  if (const auto pin = sent_secret(body, "pin", "PIN en az 4 rakam")) {
    // Once only ASCII digits remain, the byte size equals the number of digits.
    if (!only_decimal_digits(*pin) || pin->size() < 4) throw core::BizError("PIN en az 4 rakam");
    user.set("pin_hash", core::hash_password(*pin));
  }
  // Checked after both writes, so an existing user may omit both secrets and keep the stored
  // hashes, while a new one must bring at least one.
  if (user.text("password_hash").empty() && user.text("pin_hash").empty()) {
    throw core::BizError("PIN veya şifre belirleyin");
  }
}

std::string body_id(const json& body) {
  const auto it = body.find("id");
  if (it == body.end() || it->is_null()) return "";
  if (!it->is_string()) throw core::BizError("Kullanıcı bulunamadı", "bulunamadi", 404);
  return it->get<std::string>();
}

}  // namespace

std::string save_user(Ctx& ctx, const json& body) {
  ctx.need("users.manage");
  const std::string id = body_id(body);
  const std::string role = chosen_role(ctx, body);
  const std::optional<std::string> email = chosen_email(ctx, body, id);
  const std::optional<std::string> limit = caller_branch_limit(ctx);
  const db::RowPtr user = target_user(ctx, body, id, limit);
  const bool self = user->id() == ctx.user_id;

  user->set("name", sent_text(body, "name").value_or(user->text("name")));
  user->set("email", email ? db::Value(*email) : db::Value());
  // Unlike the name, a phone that is not sent is cleared.
  user->set("phone", sent_text(body, "phone").value_or(""));
  if (!self) {
    user->set("role", role);
    user->set("active", body.contains("active") ? truthy(body["active"]) : true);
  }
  // A limited manager could otherwise lift their own branch limit.
  if (!self || owner_or_operator(ctx)) set_branch(ctx, *user, body, limit);
  set_extra_perms(ctx, *user, self, body);
  set_credentials(*user, body);

  // Reads the row after the writes, so a self-edit logs the role kept, not the one sent.
  ctx.audit("kullanici", "users", user->id(), user->text("name") + " (" + user->text("role") + ")");
  ctx.db.commit();
  return user->id();
}

}  // namespace market::services
