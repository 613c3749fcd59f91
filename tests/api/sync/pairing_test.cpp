/*
 * Tests how a shop computer is paired and unpaired, and what it stores when this fails. FreshShop
 * starts with nothing set up and pairs by code alone against a real cloud; SetUpShop already has
 * users, so there the signed-in role and the cloud's address decide. After each request the tests
 * read the shop's key-value store, since the device token and organisation kept there show whether
 * the pairing took hold.
 */
#include <gtest/gtest.h>

#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "tests/api/sync/cloud_process.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/support/fakes/local_http_server.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// A freshly installed shop computer (nothing set up) whose configured cloud is a real one.
class FreshShop : public ::testing::Test {
 protected:
  // The cloud comes first because its address, with a port chosen at run time, goes into the shop
  // server's environment.
  void SetUp() override {
    cloud = std::make_unique<CloudProcess>();
    business = cloud->new_business("Tarım Market", "ayse@example.com");
    database = std::make_unique<ScratchDatabase>(Backend::sqlite);
    server = std::make_unique<TestServer>(
        Environment{{"DATABASE_URL", database->url()}, {"MARKET_CLOUD_URL", cloud->url()}});
    api = std::make_unique<ApiClient>(server->client());
  }
  void TearDown() override {
    // Reverse order of creation, so the shop server is gone before its database and before the
    // cloud it talks to.
    api.reset();
    server.reset();
    database.reset();
    cloud.reset();
  }

  std::unique_ptr<CloudProcess> cloud;
  json business;
  std::unique_ptr<ScratchDatabase> database;
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
};

// The request names no address, so the shop uses its configured cloud. Pairing also brings the
// users, without whom nobody could sign in on this computer.
TEST_F(FreshShop, PairsByCodeWithoutSignInAndItsOwnerThenSignsInByPin) {
  std::string code = cloud->pair_code(business["owner_token"], business["branch_id"]);
  // Typed in small letters with blanks around it.
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The code must be accepted although its letter case and the blanks around it differ from what
  // was issued.
  const ApiReply paired = api->post("/api/local/pair", {{"code", "  " + code + " "}});
  ASSERT_EQ(paired.status, 200) << paired.body;
  EXPECT_FALSE(paired.body.contains("token"));
  EXPECT_EQ(paired.body["org_name"], "Tarım Market");
  {
    db::Session session = db::SessionLocal();
    EXPECT_EQ(db::kv_get(session, "org_id"), business["org_id"]);
    EXPECT_EQ(db::kv_get(session, "push_cursor"), "0");
    const db::RowPtr owner = session.get(models::users(), business["owner_id"].get<std::string>());
    ASSERT_NE(owner, nullptr) << "the business's users did not arrive";
    // The PIN hash is sent to the shop and the password hash is not, so the owner signs in here by
    // PIN.
    EXPECT_FALSE(owner->text("pin_hash").empty());
    EXPECT_TRUE(owner->text("password_hash").empty());
  }
  // The shop checks the PIN against the row that has just arrived.
  const ApiReply login =
      api->post("/api/auth/login", {{"user_id", business["owner_id"]}, {"pin", "1234"}});
  EXPECT_EQ(login.status, 200) << login.body;
  const json status = api->get("/api/local/status").body;
  EXPECT_TRUE(status["paired"].get<bool>());
  EXPECT_EQ(status["sync"]["last_error"], "") << status;
}

TEST_F(FreshShop, UnpairingForgetsTheTokenAndSyncNowThenSkips) {
  const ApiReply paired =
      api->post("/api/local/pair",
                {{"code", cloud->pair_code(business["owner_token"], business["branch_id"])}});
  ASSERT_EQ(paired.status, 200) << paired.body;
  // Unpairing is sent with the token of a signed-in user, so the owner who came with the pairing
  // signs in first.
  const std::string owner =
      api->post("/api/auth/login", {{"user_id", business["owner_id"]}, {"pin", "1234"}})
          .body["token"];
  const ApiReply unpaired = api->post("/api/local/unpair", json::object(), owner);
  ASSERT_EQ(unpaired.status, 200) << unpaired.body;
  EXPECT_EQ(unpaired.body, json({{"ok", true}}));
  const ApiReply cycle = api->post("/api/local/sync-now", json::object());
  // Without a pairing a cycle is skipped and not reported as a failure.
  EXPECT_EQ(cycle.body, json({{"skipped", true}}));
  const json status = api->get("/api/local/status").body;
  EXPECT_FALSE(status["paired"].get<bool>());
  EXPECT_EQ(status["sync"]["status"], "kapali");
  db::Session session = db::SessionLocal();
  // Unpairing drops the link to the cloud, not the shop's data: its rows still belong to this
  // organisation.
  EXPECT_EQ(db::kv_get(session, "org_id"), business["org_id"]) << "the business stays";
}

// A shop computer set up on its own.
class SetUpShop : public TillTest {};

// Each of the three requests is stopped by a different check: no sign-in gives 401, a cashier 403,
// and an owner with a foreign address 400. The first two use a loopback address, the kind other
// tests pair with, so the refusal comes from the caller and not from the address.
TEST_P(SetUpShop, RefusesPairingWithoutSignInAndAddressesOutsideTheOperatorsClouds) {
  const ApiReply unsigned_in =
      api->post("/api/local/pair", {{"url", "http://127.0.0.1:9"}, {"code", "ABCD-EFGH"}});
  EXPECT_EQ(unsigned_in.status, 401);
  EXPECT_EQ(unsigned_in.body["detail"], "Kurulu programda eşleştirme için yönetici girişi gerekir");
  const ApiReply cashier_tries = api->post(
      "/api/local/pair-auth", {{"url", "http://127.0.0.1:9"}, {"code", "ABCD-EFGH"}}, cashier);
  EXPECT_EQ(cashier_tries.status, 403);
  const ApiReply foreign = api->post(
      "/api/local/pair-auth", {{"url", "https://bulut.example.com"}, {"code", "ABCD-EFGH"}}, owner);
  EXPECT_EQ(foreign.status, 400);
  EXPECT_EQ(foreign.body["detail"],
            "Sunucu adresi geçersiz: yalnızca Tavilor sunucusuna bağlanılabilir");
  db::Session session = db::SessionLocal();
  // None of the refused attempts may leave a token behind.
  EXPECT_EQ(db::kv_get(session, "device_token"), "");
}

// Pairing and the first exchange are two steps with separate outcomes. The request reports the
// failed exchange as 400, but the token and organisation from the first step stay stored, so the
// worker can retry without a new code.
TEST_P(SetUpShop, AFailedFirstExchangeKeepsThePairingAndSaysOfflineAtOnce) {
  // A cloud that pairs the computer and then fails every sync call.
  const LocalHttpServer failing([](httplib::Server& s) {
    s.Post("/api/devices/pair", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(json{{"device_id", "d1"},
                           {"token", "device-token"},
                           {"org_id", "cloud-org"},
                           {"branch_id", "cloud-branch"},
                           {"hlc_node", "h0000001"},
                           {"org_name", "Tarım Market"},
                           {"branch_name", "Merkez"}}
                          .dump(),
                      "application/json");
    });
    // Pull has no handler and would be answered with 404, so the 503 text expected below also
    // shows that push is called first.
    s.Post("/api/sync/push", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(R"({"detail":"Bakımdayız"})", "application/json");
    });
  });
  const ApiReply paired =
      api->post("/api/local/pair-auth", {{"url", failing.url()}, {"code", "ABCD-EFGH"}}, owner);
  EXPECT_EQ(paired.status, 400);
  // Built from the cloud's status and the `detail` of its reply.
  EXPECT_EQ(paired.body["detail"], "Bulut yanıtı 503: Bakımdayız");
  // The worker, kicked by the pairing, may already be retrying; the failure is on show either way.
  const json state = api->get("/api/local/status").body["sync"];
  EXPECT_EQ(state["last_error"], "Bulut yanıtı 503: Bakımdayız") << state;
  db::Session session = db::SessionLocal();
  EXPECT_EQ(db::kv_get(session, "device_token"), "device-token");
  EXPECT_EQ(db::kv_get(session, "org_id"), "cloud-org");
}

// SetUpShop runs on SQLite, as FreshShop does without a parameter.
INSTANTIATE_TEST_SUITE_P(Shop, SetUpShop, ::testing::Values(Backend::sqlite), backend_name);

}  // namespace
}  // namespace market::test
