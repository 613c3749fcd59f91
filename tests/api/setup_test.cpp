/*
 * Tests how an installation gets its first data: a shop computer through `/api/local/setup`, and a
 * cloud server from its environment when it starts. The local tests send requests and then read
 * the rows through a database session of their own, which shows what was really stored. A further
 * suite sends the first set-up from many threads at once on each database backend, and the last
 * one starts a server twice on one Postgres database.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/session.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/test_server.hpp"

namespace market::api {
namespace {

using nlohmann::json;
using test::ApiClient;
using test::TestServer;

class LocalSetup : public ::testing::Test {
 protected:
  // The order of these members matters: `api` is built from `server`, so the server must be
  // declared first.
  TestServer server;
  ApiClient api{server.client()};

  std::int64_t count(const db::Table& table, const std::string& org_id) {
    db::Session session = db::SessionLocal();
    return session.query(table).where("org_id", org_id).count();
  }
};

TEST_F(LocalSetup, StatusBeforeSetUpShowsAFreshComputer) {
  const auto status = api.get("/api/local/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body["setup_done"], false);
  EXPECT_EQ(status.body["paired"], false);
  EXPECT_EQ(status.body["version"], "1.0.1");
  EXPECT_EQ(status.body["cloud_url"], server.settings().cloud_url);
  EXPECT_EQ(status.body["last_backup"], "");
  EXPECT_EQ(status.body["data_dir"], server.data_dir().str());
}

// The cases leave out the shop name, blank the owner's name, put a letter in the PIN, omit the PIN
// and shorten it. "12a4" is long enough but gets the general text, while "123" has only digits and
// gets the text about length.
TEST_F(LocalSetup, RefusesIncompleteDataWithTheScreensTexts) {
  const std::string required = "Dükkan adı, adınız ve rakamlardan oluşan PIN zorunlu";
  const struct {
    json body;
    std::string detail;
  } cases[] = {
      {{{"owner_name", "Ayşe"}, {"pin", "1234"}}, required},
      {{{"name", "Bakkal"}, {"owner_name", " "}, {"pin", "1234"}}, required},
      {{{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "12a4"}}, required},
      {{{"name", "Bakkal"}, {"owner_name", "Ayşe"}}, required},
      {{{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "123"}}, "PIN en az 4 rakam olmalı"},
  };
  for (const auto& c : cases) {
    const auto reply = api.post("/api/local/setup", c.body);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body, json({{"detail", c.detail}, {"code", "hata"}})) << c.body;
  }
  // A refused attempt must not count as the set-up, or the shop could no longer be created.
  EXPECT_EQ(api.get("/api/local/status").body["setup_done"], false);
}

TEST_F(LocalSetup, CreatesTheShopWithItsDefaultsOnceOnly) {
  const auto reply = api.post(
      "/api/local/setup",
      {{"name", "Yıldız Bakkal"}, {"owner_name", "Ayşe"}, {"pin", 1234}, {"email", " A@B.com "}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::string org = reply.body["org_id"];
  const std::string branch_id = reply.body["branch_id"];

  db::Session session = db::SessionLocal();
  db::RowPtr branch = session.get(db::models::branches(), branch_id);
  ASSERT_TRUE(branch);
  // A branch row carries its own id in `branch_id`.
  EXPECT_EQ(branch->text("branch_id"), branch_id);
  EXPECT_EQ(branch->text("name"), "Yıldız Bakkal");
  EXPECT_EQ(branch->json("settings")["okc"], json({{"brand", "yok"}}));
  EXPECT_EQ(branch->json("settings")["vade_farki_aylik"], 3.0);

  const auto warehouses = session.query(db::models::warehouses()).where("org_id", org).all();
  ASSERT_EQ(warehouses.size(), 1u);
  EXPECT_EQ(warehouses[0]->text("name"), "Ana depo");
  EXPECT_TRUE(warehouses[0]->boolean("is_default"));
  EXPECT_EQ(warehouses[0]->text("branch_id"), branch_id);
  const auto accounts = session.query(db::models::cash_accounts()).where("org_id", org).all();
  ASSERT_EQ(accounts.size(), 3u);
  for (const auto& account : accounts) EXPECT_EQ(account->text("branch_id"), branch_id);

  const auto categories =
      session.query(db::models::categories()).where("org_id", org).order_by("sort").all();
  ASSERT_EQ(categories.size(), 15u);
  EXPECT_EQ(categories.front()->text("name"), "Ekmek / unlu mamul");
  // `sort` counts from 0, so the last of the 15 categories has 14.
  EXPECT_EQ(categories.back()->integer("sort"), 14);
  // Categories belong to the whole business, so they have no branch, unlike the warehouse and the
  // cash accounts above. The owner below has none either.
  EXPECT_TRUE(categories.back()->is_null("branch_id"));
  EXPECT_EQ(count(db::models::expense_categories(), org), 12);

  db::RowPtr owner = session.get(db::models::users(), reply.body["owner_id"].get<std::string>());
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->text("role"), "owner");
  EXPECT_EQ(owner->text("email"), "a@b.com");
  // Set-up gives the owner a PIN only; the password stays null even though an e-mail address was
  // sent.
  EXPECT_TRUE(owner->is_null("password_hash"));
  EXPECT_FALSE(owner->text("pin_hash").empty());
  EXPECT_TRUE(owner->is_null("branch_id"));

  const auto status = api.get("/api/local/status");
  EXPECT_EQ(status.body["setup_done"], true);

  // The second attempt is complete and valid, so the refusal can only come from the shop that
  // already exists.
  const auto again =
      api.post("/api/local/setup", {{"name", "İkinci"}, {"owner_name", "Ali"}, {"pin", "9999"}});
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body["detail"], "Kurulum zaten yapılmış");
}

// Twelve set-up screens sending at the same moment, on the database of the parameter.
class RacingSetup : public testing::TestWithParam<test::Backend> {
 protected:
  // A pointer, because the database is created only for the Postgres parameter and only once its
  // server address is known. For the other backend it stays null and the server starts with an
  // empty environment.
  std::unique_ptr<test::ScratchDatabase> database;
  std::unique_ptr<TestServer> server;

  void SetUp() override {
    Environment env;
    if (GetParam() == test::Backend::postgres) {
      if (test::postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL unset";
      database = std::make_unique<test::ScratchDatabase>(test::Backend::postgres);
      env["DATABASE_URL"] = database->url();
    }
    server = std::make_unique<TestServer>(env);
  }
  void TearDown() override {
    // The server goes first, so that it no longer uses the database when that is removed.
    server.reset();
    database.reset();
  }
};

TEST_P(RacingSetup, OnlyOneOfSimultaneousFirstSetUpsMakesABusiness) {
  constexpr int screens = 12;
  // Sized before the threads start, so each one writes its own element and no lock is needed.
  std::vector<test::ApiReply> replies(screens);
  std::latch start(screens);
  std::vector<std::thread> threads;
  for (int i = 0; i < screens; ++i) {
    // `i` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      ApiClient api{server->client()};
      const json body = {
          {"name", "Dükkan " + std::to_string(i)}, {"owner_name", "Sahip"}, {"pin", "1234"}};
      // The client and body are ready before the latch, so the threads wait here for the last one
      // and then send as close together as possible.
      start.arrive_and_wait();
      replies[i] = api.post("/api/local/setup", body);
    });
  }
  // The replies may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();

  std::string winner;
  for (const auto& reply : replies) {
    if (reply.status == 200) {
      EXPECT_TRUE(winner.empty()) << "a second set-up succeeded: " << reply.body;
      winner = reply.body["org_id"];
    } else {
      EXPECT_EQ(reply.status, 400);
      // A loser of the race gets the same answer as someone who tries again later, not a database
      // error.
      EXPECT_EQ(reply.body, json({{"detail", "Kurulum zaten yapılmış"}, {"code", "hata"}}));
    }
  }
  ASSERT_FALSE(winner.empty());
  db::Session session = db::SessionLocal();
  // These counts are not limited to the winner's business, so rows left behind by a losing attempt
  // would show up.
  EXPECT_EQ(session.query(db::models::organizations()).count(), 1);
  EXPECT_EQ(session.query(db::models::users()).count(), 1);
  EXPECT_EQ(db::kv_get(session, "org_id"), winner);
}

MARKET_BOTH_DATABASES(RacingSetup);

class CloudStart : public ::testing::Test {
 protected:
  // Shared by the servers a test starts one after the other, so the second start finds the rows of
  // the first.
  test::ScratchDatabase database{test::Backend::postgres};

  void SetUp() override {
    if (test::postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
  }

  // The address is in mixed case on purpose, and the password is a parameter so that a restart can
  // bring a different one.
  Environment cloud_env(const std::string& password) {
    return {{"MARKET_MODE", "cloud"},
            {"JWT_SECRET", "k"},
            {"DATABASE_URL", database.url()},
            {"SUPERADMIN_EMAIL", "Op@Example.COM"},
            {"SUPERADMIN_PASSWORD", password}};
  }
};

// The inner block ends the first server before the second starts on the same database with another
// password. There must still be one operator, and the first password must still sign in: a restart
// neither adds an account nor replaces the password.
TEST_F(CloudStart, EnsuresTheOperatorOnceWithALowerCaseAddress) {
  std::string first_hash;
  {
    TestServer server(cloud_env("ilk-parola-1"));
    ApiClient api{server.client()};
    // In cloud mode the shop computer's routes answer 404, as if they did not exist.
    EXPECT_EQ(api.get("/api/local/status").status, 404);
    EXPECT_EQ(api.post("/api/local/setup", json::object()).status, 404);
    EXPECT_EQ(api.get("/api/auth/users").status, 404);
    const auto login =
        api.post("/api/auth/login", {{"email", "op@example.com"}, {"password", "ilk-parola-1"}});
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.body["user"]["role"], "superadmin");
    EXPECT_EQ(login.body["user"]["org_name"], "Tavilor");
    EXPECT_EQ(login.body["user"]["branches"], json::array());
  }
  TestServer again(cloud_env("baska-parola-2"));
  ApiClient api{again.client()};
  db::Session session = db::SessionLocal();
  EXPECT_EQ(session.query(db::models::users()).where("role", "superadmin").count(), 1);
  EXPECT_EQ(api.post("/api/auth/login", {{"email", "op@example.com"}, {"password", "ilk-parola-1"}})
                .status,
            200);
}

}  // namespace
}  // namespace market::api
