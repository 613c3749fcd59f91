/*
 * Builds the guards that decide who is calling and what a handler may use. A guard runs its check
 * on a fresh `RequestScope` and returns that scope as its result, which `scope` later hands to the
 * handler; a check refuses by throwing `core::HttpError`. The checks build on each other:
 * `load_user` sets `user` from the token, and `build_ctx` needs that user to settle the business,
 * branch and permissions of `ctx`. Devices take a path of their own that sets only `device`.
 */
#include "market/api/guards.hpp"

#include <map>
#include <memory>

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/core/security/perms.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"

namespace market::api {
namespace {

constexpr const char* SESSION_EXPIRED = "Oturum süresi doldu, yeniden giriş yapın";

using ScopePtr = std::shared_ptr<RequestScope>;

// The text after a case-insensitive `scheme` word ("Bearer ", "Device "), trimmed; nullopt
// when the header does not begin with it.
std::optional<std::string> credential(const std::string& header, std::string_view scheme) {
  if (header.size() < scheme.size() ||
      !core::equals_ignoring_case(std::string_view(header).substr(0, scheme.size()), scheme)) {
    return std::nullopt;
  }
  return core::trim(std::string_view(header).substr(scheme.size()));
}

// Cuts each pair at its first "=", so "a=1; market_token=x=y" gives "x=y" for `market_token`. The
// first match wins, a pair without "=" is skipped, and no match gives "".
std::string cookie_value(const std::string& cookies, std::string_view name) {
  std::size_t start = 0;
  while (start < cookies.size()) {
    std::size_t end = cookies.find(';', start);
    if (end == std::string::npos) end = cookies.size();
    const std::string pair = core::trim(std::string_view(cookies).substr(start, end - start));
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    start = end + 1;
  }
  return "";
}

std::string access_token(const http::ApiRequest& request) {
  // A Bearer header wins over the cookie even when the token after it is empty.
  if (auto bearer = credential(request.header("Authorization"), "Bearer ")) return *bearer;
  return cookie_value(request.header("Cookie"), "market_token");
}

std::string password_fingerprint(const db::Row& user) {
  return core::parola_izi(user.text("password_hash"), user.text("pin_hash"));
}

void load_user(RequestScope& s, const http::ApiRequest& request) {
  const auto claims = core::read_jwt(access_token(request));
  if (!claims || !(*claims)["sub"].is_string()) throw core::HttpError(401, SESSION_EXPIRED);
  db::RowPtr user = s.session.get(db::models::users(), (*claims)["sub"].get<std::string>());
  // Checked on every request that loads a user, so deactivating or deleting someone also stops
  // tokens they already hold.
  if (!user || user->boolean("deleted") || !user->boolean("active")) {
    throw core::HttpError(401, "Kullanıcı bulunamadı veya pasif");
  }
  const auto pv = claims->find("pv");
  // `pv` must equal the fingerprint of the hashes stored now, so a changed password or PIN ends
  // older tokens. A token without `pv` is refused as well.
  if (pv == claims->end() || !pv->is_string() || *pv != password_fingerprint(*user)) {
    throw core::HttpError(401, SESSION_EXPIRED);
  }
  s.user = std::move(user);
}

// NULL and "" both mean no value, so an empty `branch_id` does not tie a user to a branch.
std::optional<std::string> optional_text(const db::Row& row, const char* column) {
  if (row.is_null(column) || row.text(column).empty()) return std::nullopt;
  return row.text(column);
}

// The oldest branch that is not deleted, or nullopt when the business has none.
std::optional<std::string> first_branch(RequestScope& s, const std::string& org_id) {
  db::RowPtr branch = s.session.query(db::models::branches())
                          .where("org_id", org_id)
                          .where("deleted", false)
                          .order_by("created_at")
                          .first();
  return branch ? std::optional<std::string>(branch->id()) : std::nullopt;
}

// `local_branch` is the shop computer's own branch from `kv`, empty in the cloud.
std::optional<std::string> choose_branch(RequestScope& s, const http::ApiRequest& request,
                                         const std::string& org_id,
                                         const std::string& local_branch) {
  const db::Row& user = *s.user;
  const std::string wanted = request.header("X-Branch");
  const std::optional<std::string> limit = optional_text(user, "branch_id");
  if (!wanted.empty()) {
    db::RowPtr branch = s.session.get(db::models::branches(), wanted);
    // `org_id` is already settled by `build_ctx`, so a branch id from another business is refused
    // whatever the caller's role.
    if (!branch || branch->text("org_id") != org_id || branch->boolean("deleted")) {
      throw core::HttpError(403, "Şube bu firmaya ait değil");
    }
    const std::string role = user.text("role");
    // A `branch_id` binds every role but these two: with "b1" on the user and "b2" in the header,
    // an owner passes and others get 403. Without a `branch_id`, any branch of the business will
    // do.
    if (role != "superadmin" && role != "owner" && limit && *limit != wanted) {
      throw core::HttpError(403, "Bu şubeye erişiminiz yok");
    }
    return wanted;
  }
  // With no header, the shop computer uses its own branch, or none if `kv` holds none. In the
  // cloud the user's `branch_id` comes first, then the oldest branch.
  if (!settings().is_cloud()) {
    return local_branch.empty() ? std::nullopt : std::optional<std::string>(local_branch);
  }
  if (limit) return limit;
  return first_branch(s, org_id);
}

void build_ctx(RequestScope& s, const http::ApiRequest& request) {
  const db::Row& user = *s.user;
  std::string org_id = user.text("org_id");
  // A superadmin works in the business named by the header rather than the one on the user row.
  if (user.text("role") == "superadmin") {
    org_id = request.header("X-Org");
    if (org_id.empty()) throw core::HttpError(400, "Firma seçin");
  }
  std::map<std::string, std::string> local;
  if (!settings().is_cloud()) {
    local = db::kv_values(s.session, {"org_id", "branch_id"});
    // The shop computer's own business replaces the one chosen above. The header check has run by
    // then, so a superadmin must send `X-Org` here too.
    if (!local["org_id"].empty()) org_id = local["org_id"];
  }
  // In the cloud `local` is empty, and this lookup yields "".
  std::optional<std::string> branch = choose_branch(s, request, org_id, local["branch_id"]);
  s.ctx.emplace(services::Ctx{s.session, org_id, std::move(branch), user.id(), user.text("name"),
                              user.text("role"),
                              core::perms_for(user.text("role"), user.json("extra_perms"))});
}

void user_and_ctx(RequestScope& s, const http::ApiRequest& request) {
  load_user(s, request);
  build_ctx(s, request);
}

void refuse_on_cloud() {
  if (settings().is_cloud()) throw core::HttpError(404);
}

http::Guard guard(std::string name,
                  std::function<void(RequestScope&, const http::ApiRequest&)> check) {
  // `std::any` can hold only copyable values, so the scope travels in a shared pointer. The stored
  // type must stay exactly `ScopePtr`, or the cast in `scope` throws.
  return http::Guard{std::move(name), [check = std::move(check)](const http::ApiRequest& request) {
                       auto s = std::make_shared<RequestScope>();
                       check(*s, request);
                       return std::any(ScopePtr(s));
                     }};
}

void record_device_call(db::Row& device, const http::ApiRequest& request) {
  device.set("last_seen", core::now_iso());
  const std::string version = request.header("x-market-version");
  // A call without the version header keeps the version already stored; both this and the address
  // are cut to a fixed length.
  device.set("app_version",
             core::first_chars(version.empty() ? device.text("app_version") : version, 20));
  device.set("last_ip", core::first_chars(caller_address(request), 64));
}

}  // namespace

// Needs a request that passed one of the guards below. The reference lasts as long as something
// holds the scope pointer, as `guard_result` does.
RequestScope& scope(http::GuardedRequest& request) {
  return *std::any_cast<ScopePtr&>(request.guard_result);
}

std::string caller_address(const http::ApiRequest& request) {
  // Any client can send this header, so it counts only in the cloud with `trust_proxy_ip` set.
  // Otherwise, or when it is blank, the address of the connection is used.
  if (settings().is_cloud() && settings().trust_proxy_ip) {
    const std::string forwarded = core::trim(request.header("cf-connecting-ip"));
    if (!forwarded.empty()) return forwarded;
  }
  return request.raw().remote_addr;
}

http::Guard open_session() {
  return guard("none", [](RequestScope&, const http::ApiRequest&) {});
}

http::Guard current_user() {
  return guard("current_user", load_user);
}

http::Guard get_ctx() {
  return guard("get_ctx", user_and_ctx);
}

http::Guard get_ctx_writing() {
  return guard("get_ctx", [](RequestScope& s, const http::ApiRequest& request) {
    // Must come before `user_and_ctx`, whose queries are the first of the request, so that they
    // are covered too. This call is the only difference from `get_ctx()`, whose name the guard
    // shares.
    s.session.read_on_writer_when_idle();
    user_and_ctx(s, request);
  });
}

http::Guard require_superadmin() {
  return guard("require_superadmin", [](RequestScope& s, const http::ApiRequest& request) {
    load_user(s, request);
    if (s.user->text("role") != "superadmin") {
      throw core::HttpError(403, "Yalnızca Tavilor yöneticisi");
    }
  });
}

http::Guard current_device() {
  return guard("current_device", [](RequestScope& s, const http::ApiRequest& request) {
    const auto token = credential(request.header("Authorization"), "Device ");
    if (!token) throw core::HttpError(401, "Cihaz jetonu yok");
    // The table is searched by the SHA-256 of the token. Revoked devices are filtered out in the
    // query, so they get the same 401 as unknown ones.
    db::RowPtr device = s.session.query(db::models::devices())
                            .where("token_hash", core::sha256(*token))
                            .where("revoked", false)
                            .first();
    if (!device) throw core::HttpError(401, "Cihaz tanınmadı veya iptal edildi");
    record_device_call(*device, request);
    s.device = std::move(device);
  });
}

http::Guard local_only() {
  return guard("_local_only", [](RequestScope&, const http::ApiRequest&) { refuse_on_cloud(); });
}

http::Guard local_ctx() {
  return guard("_local_only+get_ctx", [](RequestScope& s, const http::ApiRequest& request) {
    // Comes first, so in the cloud even a caller without a token gets 404 and not 401.
    refuse_on_cloud();
    user_and_ctx(s, request);
  });
}

}  // namespace market::api
