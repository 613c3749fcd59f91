#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "market/core/security/perms.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/models/service.hpp"
#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "tests/api/sync/cloud_fixture.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/support/tokens.hpp"

// Every route of the registry on the cloud, called as its guard declares it must refuse (no
// token, a bad token, a device's token where a user's belongs and the other way round, the
// owner at the operator's routes) and by the owner of another business with the first
// business's ids in its path, query and body: refused as declared, never answered with the
// first business's data, and nothing of the first business changed. Every route is also held
// to the permission it declares.
namespace market::api {
namespace {

using nlohmann::json;

const std::set<std::string> USER_GUARDS = {"current_user", "get_ctx", "require_superadmin"};

bool is_local_only(const http::Route& route) {
  return route.guard.name.rfind("_local_only", 0) == 0;
}

class RouteGuards : public test::CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    if (HasFatalFailure()) return;
    const httplib::Headers in_a = {{"X-Branch", branch_a}};
    const auto made = [&](const std::string& path, const json& body) {
      const test::ApiReply reply = api->post(path, body, owner_token, in_a);
      EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
      return reply.body;
    };
    made("/api/branch", {{"settings", {{"eksi_stok", true}}}});
    const json product = made("/api/m/products", {{"name", SECRET_PRODUCT}, {"sale_price", 1000}});
    const json party = made("/api/m/parties", {{"name", SECRET_PARTY}, {"phone", SECRET_PHONE}});
    const json sale =
        made("/api/sales", {{"lines", {{{"product_id", product["id"]}, {"qty", 1}}}},
                            {"party_id", party["id"]},
                            {"payments", {{{"method", "veresiye"}, {"amount", 1000}}}}});
    const json check = made("/api/checks", {{"party_id", party["id"]},
                                            {"amount", 500},
                                            {"due_date", "2027-01-31"},
                                            {"serial_no", SECRET_SERIAL}});
    a_ids = {product["id"], party["id"], sale["id"], check["id"], owner_id};
    for (const char* table : {"warehouses", "cash_accounts", "categories", "price_lists"}) {
      db::Session session = db::SessionLocal();
      for (const db::RowPtr& row :
           session.query(*db::models::find_table(table)).where("org_id", org).all()) {
        a_ids.push_back(row->id());
      }
    }
    secrets = {SECRET_PRODUCT, SECRET_PARTY, SECRET_PHONE, SECRET_SERIAL,
               sale["no"].get<std::string>()};
    db::Session session = db::SessionLocal();
    const db::RowPtr neighbour_owner = session.query(db::models::users())
                                           .where("org_id", other_org)
                                           .where("role", "owner")
                                           .first();
    neighbour = test::token_of(*neighbour_owner);
  }

  // Counts and latest clock value of the first business's rows in every table that has them.
  std::string fingerprint() {
    db::Session session = db::SessionLocal();
    std::string out;
    for (const db::Table* table : db::models::sync_tables()) {
      const db::ResultSet r = session.select(
          "SELECT COUNT(*), MAX(hlc) FROM " + table->name() + " WHERE org_id = ?", {org});
      out += table->name() + ":" + r.rows[0][0].to_json().dump() + r.rows[0][1].to_json().dump();
    }
    const db::ResultSet devices = session.select(
        "SELECT COUNT(*), SUM(CASE WHEN revoked THEN 1 ELSE 0 END) FROM devices WHERE org_id = ?",
        {org});
    return out + devices.rows[0][0].to_json().dump() + devices.rows[0][1].to_json().dump();
  }

  static constexpr const char* SECRET_PRODUCT = "Gizli Gübre A";
  static constexpr const char* SECRET_PARTY = "Gizli Cari A";
  static constexpr const char* SECRET_PHONE = "0555 111 22 33";
  static constexpr const char* SECRET_SERIAL = "SERI-A-77";
  std::vector<std::string> a_ids, secrets;
  std::string neighbour;  // the other business's owner's access token
};

// The route's path with `{table}` filled by a master table and every other placeholder by
// `value`.
std::string filled(const std::string& pattern, const std::string& value) {
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string::npos) return out + pattern.substr(at);
    const std::size_t close = pattern.find('}', open);
    const bool table = pattern.compare(open, close - open + 1, "{table}") == 0;
    out += pattern.substr(at, open - at) + (table ? "products" : value);
    at = close + 1;
  }
  return out;
}

// Whether the route names a row by a placeholder (rather than a table or a report). The prices
// under a price list are the exception: a list that cannot be used is never an error, the
// caller's own products are priced without it.
bool names_a_row(const std::string& pattern) {
  if (pattern == "/api/price-lists/{pl_id}/prices") return false;
  std::string rest = pattern;
  for (const char* word : {"{table}", "{key}"}) {
    for (std::size_t at; (at = rest.find(word)) != std::string::npos;) rest.erase(at, strlen(word));
  }
  return rest.find('{') != std::string::npos;
}

httplib::Result call(httplib::Client& client, const http::Route& route, const std::string& path,
                     const httplib::Headers& headers, const std::string& body = "{}") {
  if (route.method == "GET") return client.Get(path, headers);
  if (route.method == "DELETE") return client.Delete(path, headers);
  return client.Post(path, headers, body, "application/json");
}

TEST_P(RouteGuards, EveryRouteRefusesTheCallersItsGuardDeclares) {
  std::unique_ptr<httplib::Client> client = server->client();
  const std::vector<std::pair<std::string, httplib::Headers>> strangers = {
      {"no token", {}},
      {"a bad token", {{"Authorization", "Bearer abc.def.ghi"}}},
      {"a device's token", {{"Authorization", "Device " + device_a}}}};
  for (const http::Route& route : server->routes()) {
    const std::string path = filled(route.pattern, a_ids[0]);
    const std::string what = route.method + " " + route.pattern;
    if (is_local_only(route)) {
      const httplib::Result reply =
          call(*client, route, path, {{"Authorization", "Bearer " + owner_token}});
      ASSERT_TRUE(reply) << what;
      EXPECT_EQ(reply->status, 404) << what << " is the shop computer's";
      continue;
    }
    if (USER_GUARDS.count(route.guard.name)) {
      for (const auto& [who, headers] : strangers) {
        const httplib::Result reply = call(*client, route, path, headers);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(reply->status, 401) << what << " called with " << who;
      }
    }
    if (route.guard.name == "require_superadmin") {
      const httplib::Result reply =
          call(*client, route, path, {{"Authorization", "Bearer " + owner_token}});
      ASSERT_TRUE(reply) << what;
      EXPECT_EQ(reply->status, 403) << what << " called by an owner";
    }
    if (route.guard.name == "current_device") {
      const httplib::Result reply =
          call(*client, route, path, {{"Authorization", "Bearer " + owner_token}});
      ASSERT_TRUE(reply) << what;
      EXPECT_EQ(reply->status, 401) << what << " called with a user's token";
    }
  }
}

TEST_P(RouteGuards, AnotherBusinessNeverReadsOrChangesTheFirstOnesRows) {
  std::unique_ptr<httplib::Client> client = server->client();
  const httplib::Headers as_neighbour = {{"Authorization", "Bearer " + neighbour}};
  const std::string before = fingerprint();
  for (const http::Route& route : server->routes()) {
    if (!USER_GUARDS.count(route.guard.name)) continue;
    for (const std::string& id : a_ids) {
      const json body = {{"id", id},
                         {"product_id", id},
                         {"party_id", id},
                         {"account_id", id},
                         {"warehouse_id", id},
                         {"doc_id", id},
                         {"from_id", id},
                         {"to_id", id},
                         {"branch_id", branch_a},
                         {"lines", {{{"product_id", id}, {"qty", 1}}}},
                         {"name", "x"}};
      std::string path = filled(route.pattern, id);
      if (route.method == "GET")
        path += "?party_id=" + id + "&product_id=" + id + "&account_id=" + id;
      const httplib::Result reply = call(*client, route, path, as_neighbour, body.dump());
      const std::string what = route.method + " " + path;
      ASSERT_TRUE(reply) << what;
      for (const std::string& secret : secrets) {
        EXPECT_EQ(reply->body.find(secret), std::string::npos)
            << what << " showed the other business's " << secret << ": "
            << reply->body.substr(0, 300);
      }
      // A read of a row it names is "not found"; a write may be refused earlier for its body.
      if (names_a_row(route.pattern) && route.method == "GET") {
        EXPECT_EQ(reply->status, 404) << what << " → " << reply->body.substr(0, 300);
      } else if (names_a_row(route.pattern)) {
        EXPECT_GE(reply->status, 400) << what << " → " << reply->body.substr(0, 300);
      }
    }
  }
  EXPECT_EQ(fingerprint(), before) << "a call of the other business changed the first one's rows";
}

// A signed-in user of a role (an unknown role holds nothing) and what it holds.
struct Caller {
  std::string role, token;
  std::set<std::string> perms;
};

Caller caller_of(const std::string& role, const std::string& token) {
  return {role, token, core::perms_for(role, json::array())};
}

// The permission label a 403 reply refuses for, empty for any other reply.
std::string permission_refused(const httplib::Result& reply) {
  if (reply->status != 403) return "";
  const std::string text = json::parse(reply->body, nullptr, false).dump();
  const std::string mark = "Bu işlem için yetkiniz yok: ";
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) return "";
  return text.substr(at + mark.size(), text.find('"', at) - at - mark.size());
}

bool holds_any(const Caller& caller, const std::vector<std::string>& perms) {
  return std::any_of(perms.begin(), perms.end(),
                     [&](const std::string& p) { return caller.perms.count(p) > 0; });
}

// Calls every route guarded by one of `guards` as each of `callers` (built-in roles first, one
// holding nothing last) with a real report key and `id` in its placeholders and an empty body. A
// caller holding none of the route's permissions is refused with 403 and the first one's label (the
// caller holding nothing only where every built-in role holds one); no caller is ever refused for a
// permission it holds or, where the path names no master table, one the route does not declare.
void expect_routes_need_their_permissions(const test::TestServer& server,
                                          const std::set<std::string>& guards,
                                          const std::vector<Caller>& callers,
                                          const httplib::Headers& headers, const std::string& id) {
  std::unique_ptr<httplib::Client> client = server.client();
  const Caller& holds_nothing = callers.back();
  for (const http::Route& route : server.routes()) {
    if (!guards.count(route.guard.name)) continue;
    std::string pattern = route.pattern;
    if (const std::size_t at = pattern.find("{key}"); at != std::string::npos) {
      pattern.replace(at, strlen("{key}"), "satis_ozet");
    }
    const std::string path = filled(pattern, id);
    const std::string what = route.method + " " + route.pattern;
    const bool a_role_lacks = std::any_of(callers.begin(), callers.end() - 1, [&](const Caller& c) {
      return !holds_any(c, route.permissions);
    });
    for (const Caller& caller : callers) {
      httplib::Headers as_caller = headers;
      as_caller.emplace("Authorization", "Bearer " + caller.token);
      const httplib::Result reply = call(*client, route, path, as_caller);
      ASSERT_TRUE(reply) << what;
      const std::string refused_for = permission_refused(reply);
      for (const std::string& perm : caller.perms) {
        EXPECT_NE(refused_for, core::perm_label(perm))
            << what << " refused the " << caller.role << " a permission it holds";
      }
      // A master table's permission follows the table named in the path.
      if (!refused_for.empty() && route.pattern.find("{table}") == std::string::npos) {
        EXPECT_EQ(refused_for, route.permissions.empty()
                                   ? "nothing declared"
                                   : core::perm_label(route.permissions.front()))
            << what << " refused the " << caller.role << " for a permission it does not declare";
      }
      const bool tried = &caller != &holds_nothing || !a_role_lacks;
      if (route.permissions.empty() || holds_any(caller, route.permissions) || !tried) continue;
      EXPECT_EQ(reply->status, 403)
          << what << " called by the " << caller.role << " → " << reply->body.substr(0, 300);
      EXPECT_EQ(refused_for, core::perm_label(route.permissions.front()))
          << what << " called by the " << caller.role;
    }
  }
}

TEST_P(RouteGuards, EveryRouteNeedsThePermissionItDeclaresAndNoneItsCallerHolds) {
  std::vector<Caller> callers;
  for (const char* role : {"owner", "manager", "cashier", "stajyer"}) {
    db::Session session = db::SessionLocal();
    db::RowPtr user = db::Row::create(db::models::users());
    user->set("org_id", org);
    if (!db::models::is_org_wide("users")) user->set("branch_id", branch_a);
    user->set("name", std::string("Deneme ") + role);
    user->set("role", role);
    session.add(user);
    session.commit();
    callers.push_back(caller_of(role, test::token_of(*user)));
  }
  expect_routes_need_their_permissions(*server, {"current_user", "get_ctx"}, callers,
                                       {{"X-Branch", branch_a}}, a_ids[0]);
}

MARKET_BOTH_DATABASES(RouteGuards);

class LocalRouteGuards : public test::TillTest {};

TEST_P(LocalRouteGuards, EveryRouteNeedsThePermissionItDeclaresAndNoneItsCallerHolds) {
  std::vector<Caller> callers;
  for (const char* role : {"owner", "manager", "cashier", "stajyer"}) {
    callers.push_back(caller_of(role, sign_in(std::string("Deneme ") + role, role)));
  }
  expect_routes_need_their_permissions(*server, {"current_user", "get_ctx", "_local_only+get_ctx"},
                                       callers, {}, product("Tohum", 1000)->id());
}

MARKET_BOTH_DATABASES(LocalRouteGuards);

}  // namespace
}  // namespace market::api
