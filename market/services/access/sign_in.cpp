#include "market/services/access/sign_in.hpp"

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/core/security/perms.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/version.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/services/access/password_rules.hpp"

namespace market::services {
namespace {

constexpr std::size_t CALLER_LIMIT = 8;
constexpr std::size_t ACCOUNT_LIMIT = 15;

// A body value as text: strings as they are, numbers in their JSON form (a PIN typed on a
// number pad may arrive as 1234); absent, null and anything else as "".
std::string text_of(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  return "";
}

bool given(const nlohmann::json& body, const char* key) {
  return !text_of(body, key).empty();
}

std::string clean_email(const nlohmann::json& body) {
  return core::ascii_lower(core::trim(text_of(body, "email")));
}

db::RowPtr user_by_email(db::Session& session, const std::string& email) {
  if (email.empty()) return nullptr;
  return session.query(db::models::users())
      .where("email", email)
      .where("deleted", false)
      .order_by("created_at")
      .first();
}

bool usable(const db::RowPtr& user) {
  return user && !user->boolean("deleted") && user->boolean("active");
}

// The shop computer serves its own business alone: a user row of another organisation in its
// database must not sign in and then act on the computer's organisation.
bool signs_in_here(db::Session& session, const db::Row& user) {
  return settings().is_cloud() || user.text("org_id") == db::kv_get(session, "org_id");
}

// Failures count against the account whose secret was checked, however the request named it,
// so changing the name sent never escapes the limit; a name that finds no account is counted
// under the name itself, so guesses at it are limited all the same.
std::string account_key(const db::Row* user, const std::string& name) {
  if (user) return "hesap:" + user->id();
  return "hesap:" + core::first_chars(core::ascii_lower(core::trim(name)), 120);
}

// Verified when there is no stored hash to check (no such account, an inactive one, a secret
// never set), so that a refusal takes the same time whatever was wrong.
const std::string& stand_in_hash() {
  static const std::string hash = core::hash_password(core::new_token());
  return hash;
}

// Whether `secret` matches the user's hash in `column`; `may_sign_in` false never matches.
// Either way one hash is verified.
bool secret_matches(const db::RowPtr& user, bool may_sign_in, const char* column,
                    const std::string& secret) {
  const std::string stored = may_sign_in ? user->text(column) : "";
  if (!stored.empty()) return core::verify_password(stored, secret);
  core::verify_password(stand_in_hash(), secret);
  return false;
}

std::optional<std::string> text_or_null(const db::Row& row, const char* column) {
  if (row.is_null(column) || row.text(column).empty()) return std::nullopt;
  return row.text(column);
}

nlohmann::json text_json(const db::Row& row, const char* column) {
  const auto value = text_or_null(row, column);
  return value ? nlohmann::json(*value) : nlohmann::json();
}

std::string org_name(db::Session& session, const std::string& org_id) {
  if (org_id == "__system__") return "Tavilor";
  db::RowPtr org = session.get(db::models::organizations(), org_id);
  return org ? org->text("name") : "Tavilor";
}

nlohmann::json user_branches(db::Session& session, const db::Row& user) {
  nlohmann::json list = nlohmann::json::array();
  const std::string role = user.text("role");
  if (role == "superadmin") return list;
  const auto limit = text_or_null(user, "branch_id");
  const auto rows = session.query(db::models::branches())
                        .where("org_id", user.text("org_id"))
                        .where("deleted", false)
                        .order_by("created_at")
                        .all();
  for (const auto& branch : rows) {
    if (role != "owner" && limit && branch->id() != *limit) continue;
    list.push_back({{"id", branch->id()}, {"name", branch->text("name")}});
  }
  return list;
}

}  // namespace

core::FailureCounter& login_failures() {
  static core::FailureCounter counter;
  return counter;
}

nlohmann::json profile(db::Session& session, const db::Row& user) {
  const std::string role = user.text("role");
  nlohmann::json perms = nlohmann::json::array();
  for (const std::string& perm : core::perms_for(role, user.json("extra_perms"))) {
    perms.push_back(perm);
  }
  return {{"id", user.id()},
          {"name", user.text("name")},
          {"email", text_json(user, "email")},
          {"role", role},
          {"role_label", core::role_label(role)},
          {"perms", perms},
          {"org_id", user.text("org_id")},
          {"org_name", org_name(session, user.text("org_id"))},
          {"branches", user_branches(session, user)},
          {"branch_id", text_json(user, "branch_id")}};
}

nlohmann::json pin_screen_users(db::Session& session) {
  nlohmann::json list = nlohmann::json::array();
  const std::string org_id = db::kv_get(session, "org_id");
  if (org_id.empty()) return list;
  const std::string branch_id = db::kv_get(session, "branch_id");
  const auto users = session.query(db::models::users())
                         .where("org_id", org_id)
                         .where("deleted", false)
                         .where("active", true)
                         .order_by("name")
                         .all();
  for (const auto& user : users) {
    const auto limit = text_or_null(*user, "branch_id");
    if (limit && *limit != branch_id) continue;
    list.push_back({{"id", user->id()},
                    {"name", user->text("name")},
                    {"role", core::role_label(user->text("role"))},
                    {"has_pin", !user->text("pin_hash").empty()}});
  }
  return list;
}

nlohmann::json login(db::Session& session, const nlohmann::json& body, const std::string& caller) {
  core::FailureCounter& failures = login_failures();
  failures.check(caller, CALLER_LIMIT);
  if (settings().is_cloud() && (given(body, "pin") || given(body, "user_id"))) {
    failures.fail(caller);
    throw core::HttpError(401,
                          "Web panelinde e-posta ve şifrenizle giriş yapın (PIN yalnızca dükkân "
                          "bilgisayarında)");
  }
  const std::string user_id = text_of(body, "user_id");
  db::RowPtr user = !user_id.empty() ? session.get(db::models::users(), user_id)
                                     : user_by_email(session, clean_email(body));
  const std::string account =
      account_key(user.get(), !user_id.empty() ? user_id : text_of(body, "email"));
  failures.check(account, ACCOUNT_LIMIT);

  const bool may_sign_in = usable(user) && signs_in_here(session, *user);
  const std::string pin = text_of(body, "pin");
  const bool ok =
      !pin.empty() ? secret_matches(user, may_sign_in, "pin_hash", pin)
                   : secret_matches(user, may_sign_in, "password_hash", text_of(body, "password"));
  if (!ok) {
    failures.fail(caller, account);
    failures.fail(account);
    throw core::HttpError(401, "Kullanıcı adı / şifre hatalı");
  }
  // The address keeps its failures against other accounts: signing in to one's own account
  // between guesses at another must not wipe the count.
  failures.clear(account);
  failures.forget(caller, account);
  const std::string token = core::make_jwt(
      user->id(), user->text("org_id"), user->text("role"), text_or_null(*user, "branch_id"),
      core::parola_izi(user->text("password_hash"), user->text("pin_hash")));
  return {{"token", token}, {"user", profile(session, *user)}};
}

void change_password(db::Session& session, db::Row& user, const nlohmann::json& body) {
  const std::string password = text_of(body, "password");
  const std::string pin = text_of(body, "pin");
  // Refused before `old` is looked at: a request that changes nothing would only tell
  // whether `old` is right.
  if (password.empty() && pin.empty()) throw core::HttpError(400, "Yeni şifre veya PIN yazın");
  const std::string password_hash = user.text("password_hash");
  const std::string pin_hash = user.text("pin_hash");
  // Whoever holds the session must prove it with the password or the PIN: a till left
  // signed in must not let a passer-by take the account over, nor guess its PIN unlimited.
  if (!password_hash.empty() || !pin_hash.empty()) {
    core::FailureCounter& failures = login_failures();
    const std::string account = account_key(&user, "");
    failures.check(account, ACCOUNT_LIMIT);
    const std::string old = text_of(body, "old");
    const bool proven =
        core::verify_password(password_hash, old) || core::verify_password(pin_hash, old);
    if (!proven) {
      failures.fail(account);
      throw core::HttpError(400, "Mevcut şifre hatalı");
    }
  }
  if (!password.empty()) {
    if (core::char_count(password) < 6) throw core::HttpError(400, "Şifre en az 6 karakter olmalı");
    user.set("password_hash", core::hash_password(password));
  }
  if (!pin.empty()) {
    if (!only_decimal_digits(pin) || pin.size() < 4)
      throw core::HttpError(400, "PIN en az 4 rakam olmalı");
    user.set("pin_hash", core::hash_password(pin));
  }
  session.commit();
}

void change_password_login(db::Session& session, const nlohmann::json& body,
                           const std::string& caller) {
  core::FailureCounter& failures = login_failures();
  failures.check(caller, CALLER_LIMIT);
  const std::string email = clean_email(body);
  db::RowPtr user = user_by_email(session, email);
  const std::string account = account_key(user.get(), email);
  failures.check(account, ACCOUNT_LIMIT);
  const std::string next = text_of(body, "next");
  check_new_password(next);
  const std::string current = text_of(body, "current");
  if (!secret_matches(user, usable(user), "password_hash", current)) {
    failures.fail(caller, account);
    failures.fail(account);
    throw core::HttpError(401, "E-posta veya mevcut şifre hatalı");
  }
  if (current == next) throw core::HttpError(400, "Yeni şifre mevcut şifreyle aynı olamaz");
  user->set("password_hash", core::hash_password(next));
  session.commit();
}

nlohmann::ordered_json auth_meta() {
  nlohmann::ordered_json roles = nlohmann::ordered_json::object();
  for (const auto& role : core::ROLES) roles[std::string(role.key)] = role.label;
  nlohmann::ordered_json perms = nlohmann::ordered_json::object();
  for (const auto& perm : core::PERMS) perms[std::string(perm.key)] = perm.label;
  return {{"mode", settings().mode},
          {"version", std::string(core::VERSION)},
          {"roles", roles},
          {"perms", perms}};
}

}  // namespace market::services
