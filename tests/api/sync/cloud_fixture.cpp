/*
 * Runs the cloud server inside the test process and prepares two businesses with paired devices,
 * so that tests can call the sync API as one device or another. SetUp builds in order of need:
 * clock, database, server, businesses, then the devices, whose codes need an owner's token. Tests
 * then build a row with row(), wrap it with change(), send it with push(), and look at the outcome
 * through pull(), pull_all() or stored(), which reads the database directly.
 */
#include "tests/api/sync/cloud_fixture.hpp"

#include "market/core/time/hlc.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/registry.hpp"
#include "market/db/session.hpp"
#include "market/services/setup/tenant.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;

}  // namespace

void CloudTest::SetUp() {
  // A missing server address fails the test and does not skip it. TearDown still runs after this
  // return, and its resets do nothing on null pointers.
  if (GetParam() == Backend::postgres && postgres_server_url().empty()) {
    GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  }
  // Set before the server starts, so everything it creates is stamped with the fixed time.
  core::set_wall_clock([] { return NOW_MS; });
  database = std::make_unique<ScratchDatabase>(GetParam());
  server = std::make_unique<TestServer>(Environment{{"MARKET_MODE", "cloud"},
                                                    {"JWT_SECRET", "cloud-secret"},
                                                    {"MARKET_TRUST_PROXY_IP", "1"},
                                                    {"DATABASE_URL", database->url()}});
  api = std::make_unique<ApiClient>(server->client());
  db::Session session = db::SessionLocal();
  services::NewOrg business;
  business.name = business.branch_name = "Tarım Market";
  business.owner_name = "Ayşe";
  business.owner_email = "ayse@example.com";
  business.owner_password = "Gizli-parola-1";
  // The service is called directly, as no operator exists yet to do it over the API.
  const services::CreatedOrg created = services::create_org(session, business);
  org = created.org_id;
  branch_a = created.branch_id;
  owner_id = created.owner_id;
  // The token is made from the stored user, without a sign-in. The neighbour's owner, who gets no
  // e-mail or password, can be given one the same way.
  owner_token = token_of(*session.get(db::models::users(), owner_id));
  services::NewOrg neighbour;
  neighbour.name = neighbour.branch_name = "Komşu";
  neighbour.owner_name = "Veli";
  const services::CreatedOrg other = services::create_org(session, neighbour);
  other_org = other.org_id;
  other_branch = other.branch_id;
  const ApiReply added = api->post("/api/org/branches", {{"name", "B"}}, owner_token);
  ASSERT_EQ(added.status, 200) << added.body;
  branch_b = added.body["id"];
  device_a = pair(branch_a);
  device_b = pair(branch_b);
  const std::string other_owner = token_of(*session.get(db::models::users(), other.owner_id));
  // No branch is named here, and the neighbour has just one.
  const ApiReply code = api->post("/api/org/devices", json::object(), other_owner);
  ASSERT_EQ(code.status, 200) << code.body;
  const ApiReply paired = api->post("/api/devices/pair", {{"code", code.body["code"]}});
  ASSERT_EQ(paired.status, 200) << paired.body;
  other_device = paired.body["token"];
}

void CloudTest::TearDown() {
  // Reverse order of creation: the client needs the server and the server needs the database. The
  // clock function outlives the fixture, so it is cleared too.
  api.reset();
  server.reset();
  database.reset();
  core::set_wall_clock(nullptr);
}

json CloudTest::issue_code(const std::string& branch) {
  const ApiReply code = api->post("/api/org/devices", {{"branch_id", branch}}, owner_token);
  EXPECT_EQ(code.status, 200) << code.body;
  return code.body;
}

std::string CloudTest::pair(const std::string& branch, const std::string& address) {
  const json code = issue_code(branch);
  // The device has no user token yet, hence the empty one. The header sets the address the server
  // takes the caller to have, so tests can pose as several callers.
  const ApiReply paired =
      api->post("/api/devices/pair", {{"code", code["code"]}, {"app_version", "1.4.0"}}, "",
                {{"cf-connecting-ip", address}});
  EXPECT_EQ(paired.status, 200) << paired.body;
  // A refused pairing yields an empty token after the failure is recorded, instead of throwing on
  // the missing key.
  return paired.body.value("token", "");
}

httplib::Headers CloudTest::device(const std::string& token) {
  return {{"Authorization", "Device " + token}};
}

ApiReply CloudTest::push(const std::string& token, const json& changes) const {
  // The user token stays empty; the device identifies itself through the "Device" authorization
  // header.
  return api->post("/api/sync/push", {{"changes", changes}}, "", device(token));
}

ApiReply CloudTest::pull(const std::string& token, std::int64_t cursor) const {
  return api->get("/api/sync/pull?cursor=" + std::to_string(cursor), "", device(token));
}

json CloudTest::pull_all(const std::string& token) const {
  json all = json::array();
  std::int64_t cursor = 0;
  for (;;) {
    const ApiReply page = pull(token, cursor);
    EXPECT_EQ(page.status, 200) << page.body;
    // Stops at a failed page, whose body has no usable cursor; going on could loop without end.
    if (page.status != 200) return all;
    for (const json& c : page.body["changes"]) all.push_back(c);
    // Each page's cursor is the start of the next, until has_more is false.
    cursor = page.body["cursor"];
    if (!page.body["has_more"].get<bool>()) return all;
  }
}

std::string CloudTest::hlc(std::int64_t counter, std::int64_t ahead_ms) {
  // The node part is fixed, so values differ just by time and counter: hlc(2) comes after hlc(1)
  // at the same time.
  return core::hlc::fmt(NOW_MS + ahead_ms, counter, "l00c0ffe");
}

json CloudTest::row(const db::Table& table, const json& fields, const std::string& branch) const {
  json out = db::Row::create(table)->to_json();
  // seq is dropped from the row before it is sent.
  out.erase("seq");
  out["org_id"] = org;
  out["branch_id"] = db::models::is_org_wide(table.name()) ? json() : json(branch);
  out["hlc"] = hlc(1);
  // Applied last, so a test can override any default, including org_id, branch_id or hlc, for
  // example to send another business's row.
  out.update(fields);
  return out;
}

json CloudTest::change(const db::Table& table, const json& row) {
  return {{"table", table.name()}, {"row", row}};
}

db::RowPtr CloudTest::stored(const db::Table& table, const std::string& id) {
  db::Session session = db::SessionLocal();
  return session.get(table, id);
}

}  // namespace market::test
