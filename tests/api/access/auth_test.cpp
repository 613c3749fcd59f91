/*
 * Drives a running test server over HTTP to check sign-in, tokens, failure limits, credential
 * changes, permissions and the guards that build a request's context. One fixture sets up a shop
 * computer through its setup endpoint, the other starts a cloud-mode server on a scratch
 * PostgreSQL database and adds its rows directly. Test and server share one process, so a test can
 * change rows, the clock, the token secret or the failure counts itself and then look at the
 * answers. Those counts outlive a single test, so both fixtures clear them before the first
 * request.
 */
#include <gtest/gtest.h>

#include "market/api/guards.hpp"
#include "market/config.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/security/jwt.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/session.hpp"
#include "market/services/access/sign_in.hpp"
#include "tests/support/api_client.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/test_server.hpp"

namespace market::api {
namespace {

using nlohmann::json;
using test::ApiClient;
using test::TestServer;

// A test-only endpoint that shows the business context its guard built.
void context_route(http::Router& router) {
  router.add({"GET", "/api/test/ctx", get_ctx(),
              [](http::GuardedRequest& g) {
                // The guard named in the route has already run, so the scope holds a finished
                // context here. A context without a branch is reported with a JSON null branch_id.
                const services::Ctx& ctx = *scope(g).ctx;
                return http::Reply::json(
                    {{"org_id", ctx.org_id},
                     {"branch_id", ctx.branch_id ? json(*ctx.branch_id) : json()},
                     {"user_name", ctx.user_name},
                     {"perms", ctx.perms}});
              },
              "test"});
  router.add({"GET", "/api/test/reports", get_ctx(),
              [](http::GuardedRequest& g) {
                // A context without the permission never reaches the reply below: need() leaves
                // the handler and the caller gets a 403. The ok body therefore proves that the
                // permission was held.
                scope(g).ctx->need("reports.view");
                return http::Reply::json({{"ok", true}});
              },
              "test"});
  // The handler has nothing to check itself, so the status of this route is purely the guard's
  // decision.
  router.add({"GET", "/api/test/admin", require_superadmin(),
              [](http::GuardedRequest&) {
                return http::Reply::json({{"ok", true}});
              },
              "test"});
  router.add({"POST", "/api/test/device", current_device(),
              [](http::GuardedRequest& g) {
                RequestScope& s = scope(g);
                // The device test reads last_seen and last_ip back through a session of its own,
                // which sees only committed data, so the request's session is committed before the
                // reply.
                s.session.commit();
                return http::Reply::json({{"device", s.device->id()}});
              },
              "test"});
}

// Adds a user straight to the database and returns its id.
std::string add_user(const std::string& org, const std::string& name, const std::string& role,
                     json extra = json::object()) {
  // extra is a copy, so the caller's object stays as it was. The three named arguments win over
  // the same keys in extra.
  extra["org_id"] = org;
  extra["name"] = name;
  extra["role"] = role;
  return test::insert_row(db::models::users(), extra);
}

// Changes columns of an existing user in a session of its own and commits, so that the server's
// next request sees them. The id must exist, because the row is used without a null check.
void update_user(const std::string& id, const json& changes) {
  db::Session session = db::SessionLocal();
  db::RowPtr user = session.get(db::models::users(), id);
  for (const auto& [column, value] : changes.items()) user->set(column, db::Value(value));
  session.commit();
}

// A shop computer set up as "Bakkal" by its owner Ayşe (PIN 1234), with a second branch and
// a cashier limited to it.
class ShopComputer : public ::testing::Test {
 protected:
  // The server must stay declared before the client: members are built in declaration order, and
  // the client is made from the server. The empty environment gives local mode, and context_route
  // adds the test endpoints.
  TestServer server{{}, context_route};
  ApiClient api{server.client()};
  std::string org, branch, owner;

  void SetUp() override {
    services::login_failures().clear_all();
    const auto setup =
        api.post("/api/local/setup", {{"name", "Bakkal"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
    // A fatal check, because the ids read below are needed by the tests; without them the later
    // failures would hide the real cause.
    ASSERT_EQ(setup.status, 200) << setup.body;
    org = setup.body["org_id"];
    branch = setup.body["branch_id"];
    owner = setup.body["owner_id"];
  }
  // Removes a clock that a test installed, even when that test stopped at a failed ASSERT, so a
  // frozen time does not reach the next test.
  void TearDown() override { core::set_wall_clock(nullptr); }

  // Signs in and returns the token. A refused sign-in is reported but does not stop the test: the
  // caller goes on with an empty token.
  std::string pin_login(const std::string& user, const std::string& pin) {
    const auto reply = api.post("/api/auth/login", {{"user_id", user}, {"pin", pin}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body.value("token", "");
  }
};

// Of the five users here, three must be missing from the list, each for one reason: Deniz belongs
// to another branch, Eski is inactive and Yabancı is in another organisation.
TEST_F(ShopComputer, ThePinScreenListsTheBranchsActiveUsersWithRoleLabels) {
  add_user(org, "Can", "cashier",
           {{"pin_hash", core::hash_password("5555")}, {"branch_id", branch}});
  add_user(org, "Deniz", "cashier", {{"branch_id", "another-branch"}});
  add_user(org, "Eski", "manager", {{"active", false}});
  add_user("other-org", "Yabancı", "owner");
  const auto users = api.get("/api/auth/users");
  ASSERT_EQ(users.status, 200);
  ASSERT_EQ(users.body.size(), 2u);
  EXPECT_EQ(users.body[0]["name"], "Ayşe");
  EXPECT_EQ(users.body[0]["role"], "İşletme Sahibi");
  EXPECT_EQ(users.body[0]["has_pin"], true);
  EXPECT_EQ(users.body[1]["name"], "Can");
  EXPECT_EQ(users.body[1]["role"], "Kasiyer / Satış");
}

TEST_F(ShopComputer, APinLoginGivesATokenAndTheProfile) {
  // The PIN goes out as a JSON number here and as a string in pin_login; both forms must be
  // accepted.
  const auto reply = api.post("/api/auth/login", {{"user_id", owner}, {"pin", 1234}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& user = reply.body["user"];
  EXPECT_EQ(user["name"], "Ayşe");
  EXPECT_EQ(user["role_label"], "İşletme Sahibi");
  EXPECT_EQ(user["org_name"], "Bakkal");
  EXPECT_EQ(user["branches"], json::array({{{"id", branch}, {"name", "Bakkal"}}}));
  // The owner holds as many permissions as the public table in /api/auth/meta lists, so adding a
  // permission changes both counts.
  EXPECT_EQ(user["perms"].size(), 17u);
  EXPECT_TRUE(std::is_sorted(user["perms"].begin(), user["perms"].end()));
  const auto me = api.get("/api/auth/me", reply.body["token"]);
  EXPECT_EQ(me.status, 200);
  // The profile given at sign-in and the one read later with the token must be the same, field for
  // field.
  EXPECT_EQ(me.body, user);
}

TEST_F(ShopComputer, TheTokenIsReadFromTheHeaderOrTheCookie) {
  const std::string token = pin_login(owner, "1234");
  // The token has to be found by its name among other cookies.
  EXPECT_EQ(api.get("/api/auth/me", "", {{"Cookie", "a=b; market_token=" + token}}).status, 200);
  // The scheme name is matched without regard to case, and several spaces before the token are
  // skipped.
  EXPECT_EQ(api.get("/api/auth/me", "", {{"Authorization", "bEaReR   " + token}}).status, 200);
  const auto none = api.get("/api/auth/me");
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(none.body, json({{"detail", "Oturum süresi doldu, yeniden giriş yapın"}}));
}

TEST_F(ShopComputer, WrongCredentialsGetOneTextWhateverWasWrong) {
  const std::string inactive = add_user(
      org, "Pasif", "cashier", {{"pin_hash", core::hash_password("4444")}, {"active", false}});
  // In order: a wrong PIN, an unknown user, the right PIN of an inactive user, the right PIN sent
  // as a password, and an unknown address with an empty password. Five failures stay below the
  // eight an address may have, so none of them turns into a 429.
  const json attempts[] = {
      {{"user_id", owner}, {"pin", "9999"}},    {{"user_id", "nobody"}, {"pin", "1234"}},
      {{"user_id", inactive}, {"pin", "4444"}}, {{"user_id", owner}, {"password", "1234"}},
      {{"email", "a@b.com"}, {"password", ""}},
  };
  for (const json& body : attempts) {
    const auto reply = api.post("/api/auth/login", body);
    EXPECT_EQ(reply.status, 401) << body;
    EXPECT_EQ(reply.body, json({{"detail", "Kullanıcı adı / şifre hatalı"}})) << body;
  }
}

TEST_F(ShopComputer, EightFailuresFromOneAddressLockItForTenMinutes) {
  // Milliseconds since the epoch. The value is atomic because the server's threads read it while
  // the test moves it, and the clock function shares its ownership, so it lives as long as either
  // needs it.
  auto now = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000);
  core::set_wall_clock([now] { return now->load(); });
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "0000"}}).status, 401);
  }
  // Even the right PIN is refused now: the limit is applied whether or not the secret is correct.
  const auto locked = api.post("/api/auth/login", {{"user_id", owner}, {"pin", "1234"}});
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.body,
            json({{"detail", "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."}}));
  *now += 601'000;
  // The clock has moved 601,000 ms, one second more than ten minutes (600,000 ms), so the lock has
  // ended. The wrong PIN after it gets 401 rather than 429, which shows that the old eight
  // failures no longer count.
  EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "1234"}}).status, 200);
  EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "0000"}}).status, 401);
}

TEST_F(ShopComputer, FifteenFailuresForOneAccountLockItFromEveryAddress) {
  for (int i = 0; i < 15; ++i) {
    // Clearing the address's count stands in for fifteen callers on other addresses.
    services::login_failures().clear("127.0.0.1");
    EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "0000"}}).status, 401);
  }
  // With the address's count gone, the 429 below can come only from the fifteen failures held
  // against the account.
  services::login_failures().clear("127.0.0.1");
  EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "1234"}}).status, 429);
  // An account without failures still gets the ordinary 401 from this address, so the lock belongs
  // to the owner's account and not to the caller.
  EXPECT_EQ(api.post("/api/auth/login", {{"user_id", "SOMEONE"}, {"pin", "1"}}).status, 401);
}

TEST_F(ShopComputer, TheAccountCountFollowsTheAccountCheckedWhateverNameIsSent) {
  // Gives the owner a second way in, so that guesses by PIN and by password can be shown to fall
  // on one account.
  update_user(owner, {{"email", "ayse@example.com"},
                      {"password_hash", core::hash_password("eski-sifre1")}});
  const json guesses[] = {
      {{"user_id", owner}, {"pin", "0000"}},
      {{"user_id", owner}, {"pin", "0001"}, {"email", "kimse@example.com"}},
      {{"user_id", owner}, {"pin", "0002"}, {"email", "baska@example.com"}},
      {{"email", " AYSE@example.com "}, {"password", "yanlis-1"}},
  };
  for (int i = 0; i < 15; ++i) {
    // Clearing the address's count stands in for callers on other addresses.
    services::login_failures().clear("127.0.0.1");
    // Fifteen turns over four guesses send the first three four times and the last one three
    // times. All fifteen have to add up on the owner for the 429s below to appear.
    json guess = guesses[i % 4];
    if (guess.contains("email") && guess.contains("user_id")) {
      guess["email"] = "tahmin" + std::to_string(i) + "@example.com";
    }
    EXPECT_EQ(api.post("/api/auth/login", guess).status, 401) << guess;
  }
  services::login_failures().clear("127.0.0.1");
  // Three correct sign-ins, by PIN with an unused address, by PIN alone and by password. All must
  // be locked, since they end at the same account.
  const json right[] = {
      {{"user_id", owner}, {"pin", "1234"}, {"email", "yeni-bir-ad@example.com"}},
      {{"user_id", owner}, {"pin", "1234"}},
      {{"email", "ayse@example.com"}, {"password", "eski-sifre1"}},
  };
  for (const json& body : right) {
    const auto reply = api.post("/api/auth/login", body);
    EXPECT_EQ(reply.status, 429) << body;
    EXPECT_EQ(reply.body,
              json({{"detail", "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."}}));
  }

  // A name that finds no account is limited all the same, so the answers never tell it apart.
  for (int i = 0; i < 15; ++i) {
    services::login_failures().clear("127.0.0.1");
    api.post("/api/auth/login", {{"email", "kimse@example.com"}, {"password", "x1"}});
  }
  services::login_failures().clear("127.0.0.1");
  // The differently cased address must meet the same count as the lower-case one, so changing the
  // case of a name does not start a new count.
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "Kimse@Example.com"}, {"password", "x2"}}).status,
      429);
}

TEST_F(ShopComputer, SigningInToOnesOwnAccountForgetsOnlyThatAccountsFailures) {
  const std::string cashier =
      add_user(org, "Can", "cashier", {{"pin_hash", core::hash_password("5555")}});
  // These two failures count against the address as well as the cashier. If the sign-in below did
  // not take them back, six guesses at the owner would fill the limit of eight and the seventh
  // would get 429 instead of 401.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(api.post("/api/auth/login", {{"user_id", cashier}, {"pin", "5550"}}).status, 401);
  }
  pin_login(cashier, "5555");
  // The cashier's own two slips are forgiven: seven guesses at the owner's PIN still get in.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "000" + std::to_string(i)}})
                  .status,
              401);
  }
  // This second sign-in must leave the owner's seven failures in the address's count. The next
  // wrong PIN is then the eighth, and the right PIN after it gets 429. The owner's account itself
  // has only eight of its fifteen, so the lock is the address's.
  pin_login(cashier, "5555");
  EXPECT_EQ(api.post("/api/auth/login", {{"user_id", owner}, {"pin", "0007"}}).status, 401);
  const auto right = api.post("/api/auth/login", {{"user_id", owner}, {"pin", "1234"}});
  EXPECT_EQ(right.status, 429) << right.body;
}

TEST_F(ShopComputer, APinSignInIsOnlyForUsersOfTheShopsOrganisation) {
  const std::string stranger =
      add_user("other-org", "Yabancı", "owner", {{"pin_hash", core::hash_password("5555")}});
  // The PIN is correct in both forms, so the refusal comes from the organisation alone, and its
  // text is the one a wrong PIN gets.
  for (const json& body :
       {json{{"user_id", stranger}, {"pin", "5555"}}, json{{"user_id", stranger}, {"pin", 5555}}}) {
    const auto reply = api.post("/api/auth/login", body);
    EXPECT_EQ(reply.status, 401) << body;
    EXPECT_EQ(reply.body, json({{"detail", "Kullanıcı adı / şifre hatalı"}})) << body;
  }
}

// Checking a password hash is slow on purpose, so an answer given without one would come back
// sooner and tell the caller that the account is unknown, inactive or has no secret. Refusals must
// therefore cost the same whatever their cause.
TEST_F(ShopComputer, EveryRefusedSignInPaysOneHashVerification) {
  update_user(owner, {{"email", "ayse@example.com"},
                      {"password_hash", core::hash_password("eski-sifre1")}});
  const std::string inactive = add_user(org, "Pasif", "cashier",
                                        {{"email", "pasif@example.com"},
                                         {"pin_hash", core::hash_password("4444")},
                                         {"password_hash", core::hash_password("pasif-sifre1")},
                                         {"active", false}});
  // Has neither a PIN nor a password hash, so there is nothing stored to compare a guess with; one
  // verification is still expected.
  const std::string pinless = add_user(org, "Şifresiz", "cashier", {{"email", "yok@example.com"}});
  // Each group of four covers a wrong secret, an unknown account, an inactive account with its
  // right secret and an account without a secret. The groups are sign-in by password, sign-in by
  // PIN and the password change from the sign-in screen.
  const struct {
    const char* path;
    json body;
  } cases[] = {
      {"/api/auth/login", {{"email", "ayse@example.com"}, {"password", "yanlis-1"}}},
      {"/api/auth/login", {{"email", "kimse@example.com"}, {"password", "yanlis-1"}}},
      {"/api/auth/login", {{"email", "pasif@example.com"}, {"password", "pasif-sifre1"}}},
      {"/api/auth/login", {{"email", "yok@example.com"}, {"password", "yanlis-1"}}},
      {"/api/auth/login", {{"user_id", owner}, {"pin", "0000"}}},
      {"/api/auth/login", {{"user_id", "nobody"}, {"pin", "0000"}}},
      {"/api/auth/login", {{"user_id", inactive}, {"pin", "4444"}}},
      {"/api/auth/login", {{"user_id", pinless}, {"pin", "0000"}}},
      {"/api/auth/change-password-login",
       {{"email", "ayse@example.com"}, {"current", "yanlis-1"}, {"next", "yeni-sifre2"}}},
      {"/api/auth/change-password-login",
       {{"email", "kimse@example.com"}, {"current", "yanlis-1"}, {"next", "yeni-sifre2"}}},
      {"/api/auth/change-password-login",
       {{"email", "pasif@example.com"}, {"current", "pasif-sifre1"}, {"next", "yeni-sifre2"}}},
      {"/api/auth/change-password-login",
       {{"email", "yok@example.com"}, {"current", "yanlis-1"}, {"next", "yeni-sifre2"}}},
  };
  for (const auto& c : cases) {
    // Twelve failures from one address would pass the limit of eight, and the later cases would
    // get 429 instead of the 401 under test.
    services::login_failures().clear_all();
    // The counter is a running total for the process, so it is the difference across one request
    // that matters.
    const std::uint64_t before = core::password_verifications();
    const auto reply = api.post(c.path, c.body);
    EXPECT_EQ(reply.status, 401) << c.path << " " << c.body;
    EXPECT_EQ(core::password_verifications() - before, 1u) << c.path << " " << c.body;
  }
}

TEST_F(ShopComputer, ChangingCredentialsWithNothingNewIsRefusedBeforeTheOldSecretIsLookedAt) {
  const std::string token = pin_login(owner, "1234");
  // The old secret is right in some bodies, wrong in one and absent in another, yet the answer is
  // the same for all. An empty new PIN or password counts as not given.
  for (const json& body :
       {json{{"old", "1234"}}, json{{"old", "0000"}}, json{{"old", "1234"}, {"password", ""}},
        json{{"old", "1234"}, {"pin", ""}, {"password", ""}}, json::object()}) {
    const std::uint64_t before = core::password_verifications();
    const auto reply = api.post("/api/auth/password", body, token);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, json({{"detail", "Yeni şifre veya PIN yazın"}})) << body;
    // An unchanged counter shows that no hash was checked, so this endpoint cannot be used to test
    // an old secret without asking for a real change.
    EXPECT_EQ(core::password_verifications(), before) << body;
  }
  EXPECT_EQ(api.get("/api/auth/me", token).status, 200);
}

TEST_F(ShopComputer, WrongOldSecretsCountAgainstTheAccountsSignInLimit) {
  const std::string token = pin_login(owner, "1234");
  for (int i = 0; i < 15; ++i) {
    // The old secrets run from "0100" to "0114", so none is the real PIN. The address's count is
    // not cleared here, yet all fifteen get 400: the limit of eight per address does not stop
    // these calls.
    const auto reply = api.post("/api/auth/password",
                                {{"old", "0" + std::to_string(100 + i)}, {"pin", "2468"}}, token);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, json({{"detail", "Mevcut şifre hatalı"}}));
  }
  const json refused = {{"detail", "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."}};
  const auto right = api.post("/api/auth/password", {{"old", "1234"}, {"pin", "2468"}}, token);
  EXPECT_EQ(right.status, 429);
  EXPECT_EQ(right.body, refused);
  // Failures made while changing credentials and failures at sign-in share one count, so fifteen
  // of the first kind also close the sign-in.
  const auto sign_in = api.post("/api/auth/login", {{"user_id", owner}, {"pin", "1234"}});
  EXPECT_EQ(sign_in.status, 429);
  EXPECT_EQ(sign_in.body, refused);
  // The lock stops further proofs of the secret; a session that is already open goes on.
  EXPECT_EQ(api.get("/api/auth/me", token).status, 200);
}

TEST_F(ShopComputer, ChangingThePinEndsEverySessionOfTheUser) {
  const std::string token = pin_login(owner, "1234");
  const auto changed = api.post("/api/auth/password", {{"old", "1234"}, {"pin", "2468"}}, token);
  ASSERT_EQ(changed.status, 200) << changed.body;
  // The token was issued before the change, and it is the very one that made the change. It must
  // stop working too.
  const auto old = api.get("/api/auth/me", token);
  EXPECT_EQ(old.status, 401);
  EXPECT_EQ(old.body["detail"], "Oturum süresi doldu, yeniden giriş yapın");
  pin_login(owner, "2468");
}

TEST_F(ShopComputer, APinOnlyUserMustProveThePinToChangeCredentials) {
  const std::string token = pin_login(owner, "1234");
  // The owner has no password, so the PIN is the only proof there is. Leaving out the old secret
  // is refused just like a wrong one; otherwise an open session would be enough to set a password.
  for (const json& body :
       {json{{"password", "yeni-sifre"}}, json{{"old", "0000"}, {"pin", "1111"}}}) {
    const auto refused = api.post("/api/auth/password", body, token);
    EXPECT_EQ(refused.status, 400) << body;
    EXPECT_EQ(refused.body, json({{"detail", "Mevcut şifre hatalı"}})) << body;
  }
  EXPECT_EQ(api.get("/api/auth/me", token).status, 200);
}

TEST_F(ShopComputer, PasswordAndPinRulesRefuseTheWholeChange) {
  update_user(owner, {{"password_hash", core::hash_password("eski-sifre")}});
  const std::string token = pin_login(owner, "1234");
  // The second case pairs an acceptable password with a PIN that is too short: nothing may be
  // stored, not even the valid half. In the third, "12a4" is long enough but is not all digits.
  const struct {
    json body;
    std::string detail;
  } cases[] = {
      {{{"old", "eski-sifre"}, {"password", "kisa"}}, "Şifre en az 6 karakter olmalı"},
      {{{"old", "eski-sifre"}, {"password", "uzun-sifre"}, {"pin", "12"}},
       "PIN en az 4 rakam olmalı"},
      {{{"old", "1234"}, {"pin", "12a4"}}, "PIN en az 4 rakam olmalı"},
  };
  for (const auto& c : cases) {
    const auto reply = api.post("/api/auth/password", c.body, token);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body["detail"], c.detail) << c.body;
  }
  // Nothing of the refused changes was kept: the old token and both old secrets still work.
  EXPECT_EQ(api.get("/api/auth/me", token).status, 200);
  // With both a PIN and a password set, either one is accepted as the old secret.
  const auto by_pin_as_old =
      api.post("/api/auth/password", {{"old", "1234"}, {"password", "yepyeni-1"}}, token);
  EXPECT_EQ(by_pin_as_old.status, 200) << by_pin_as_old.body;
}

TEST_F(ShopComputer, TheContextAlwaysCarriesTheComputersOrganisationAndBranch) {
  const std::string cashier = add_user(org, "Can", "cashier",
                                       {{"pin_hash", core::hash_password("5555")},
                                        {"branch_id", "elsewhere"},
                                        {"extra_perms", json::array({"reports.view"})}});
  const std::string token = pin_login(cashier, "5555");
  // The user row now names another organisation and, from the start, another branch. The context
  // must still take both from the computer, so a changed row cannot lead a session into other
  // data.
  update_user(cashier, {{"org_id", "some-other-org"}});
  const auto ctx = api.get("/api/test/ctx", token);
  ASSERT_EQ(ctx.status, 200) << ctx.body;
  EXPECT_EQ(ctx.body["org_id"], org);
  EXPECT_EQ(ctx.body["branch_id"], branch);
  // Four of these come with the cashier role and reports.view comes from extra_perms; the two
  // sources are merged into one sorted list.
  EXPECT_EQ(ctx.body["perms"], json::array({"cash.manage", "party.manage", "reports.view",
                                            "sale.credit", "sale.make"}));
}

TEST_F(ShopComputer, AMissingPermissionIsRefusedWithItsLabelAndCode) {
  const std::string cashier =
      add_user(org, "Can", "cashier", {{"pin_hash", core::hash_password("5555")}});
  const auto refused = api.get("/api/test/reports", pin_login(cashier, "5555"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body,
            json({{"detail", "Bu işlem için yetkiniz yok: Raporları görme"}, {"code", "yetki"}}));
  EXPECT_EQ(api.get("/api/test/reports", pin_login(owner, "1234")).status, 200);
}

TEST_F(ShopComputer, ForgedTokensAndTokensOfAReplacedSecretAreRefused) {
  const std::string token = pin_login(owner, "1234");
  // A token is three parts joined by dots, and this takes the middle one. For "hhh.ppp.sss" the
  // dots are at 3 and 7, so it copies 7 - 3 - 1 = 3 characters from position 4, "ppp".
  const std::string payload =
      token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1);
  // The real payload behind a different header, with an empty signature. The last dot stays, so
  // the token still has three parts.
  const std::string unsigned_token = "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0." + payload + ".";
  std::string tampered = token;
  // The last character of an unpadded base64url text can hold bits that decoding drops, so
  // changing it might leave the signature the same. The one before it is changed instead, to a
  // letter that surely differs.
  tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
  for (const std::string& forged : {unsigned_token, tampered, std::string("not.a.token")}) {
    const auto reply = api.get("/api/auth/me", forged);
    EXPECT_EQ(reply.status, 401) << forged;
    EXPECT_EQ(reply.body["detail"], "Oturum süresi doldu, yeniden giriş yapın");
  }
  EXPECT_EQ(api.get("/api/auth/me", token).status, 200);
  // Tokens are signed with this secret, so replacing it ends the sessions of all users at once,
  // including the one just proven good.
  settings().jwt_secret.replace("a-new-secret-for-every-session");
  EXPECT_EQ(api.get("/api/auth/me", token).status, 401);
}

TEST_F(ShopComputer, ADeactivatedUsersValidTokenIsRefused) {
  const std::string token = pin_login(owner, "1234");
  update_user(owner, {{"active", false}});
  const auto reply = api.get("/api/auth/me", token);
  // The signature and the expiry are still good, so the refusal rests on the user's row being
  // looked at again for the request.
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.body, json({{"detail", "Kullanıcı bulunamadı veya pasif"}}));
}

TEST_F(ShopComputer, TheTablesOfRolesAndPermissionsNeedNoLoginAndKeepTheirOrder) {
  auto client = server.client();
  const auto reply = client->Get("/api/auth/meta");
  ASSERT_TRUE(reply);
  // The usual json type sorts its keys, which would put "cashier" before "superadmin" and hide the
  // order sent. ordered_json keeps the keys as they arrived.
  const auto meta = nlohmann::ordered_json::parse(reply->body);
  EXPECT_EQ(meta["mode"], "local");
  EXPECT_EQ(meta["roles"].begin().key(), "superadmin");
  EXPECT_EQ(meta["roles"]["cashier"], "Kasiyer / Satış");
  EXPECT_EQ(meta["perms"].begin().key(), "sale.make");
  EXPECT_EQ(meta["perms"].size(), 17u);
}

TEST_F(ShopComputer, ChangingAPasswordFromTheSignInScreenChecksTheNewOneFirst) {
  update_user(owner, {{"email", "ayse@example.com"},
                      {"password_hash", core::hash_password("eski-sifre1")}});
  // The first four cases send a wrong current password and still get 400, so the rules for the new
  // one come first: no letter, no digit, no digit in ten letters, too short. A wrong password and
  // an unknown address then share one 401. The last case shows that reuse is reported only to
  // someone who knows the current password.
  const struct {
    json body;
    int status;
    std::string detail;
  } cases[] = {
      {{{"email", "ayse@example.com"}, {"current", "x"}, {"next", "12345678"}},
       400,
       "Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli"},
      {{{"email", "ayse@example.com"}, {"current", "x"}, {"next", "abcdefgh"}},
       400,
       "Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli"},
      {{{"email", "ayse@example.com"}, {"current", "x"}, {"next", "şifreşifre"}},
       400,
       "Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli"},
      {{{"email", "ayse@example.com"}, {"current", "x"}, {"next", "ab1"}},
       400,
       "Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli"},
      {{{"email", "ayse@example.com"}, {"current", "yanlis"}, {"next", "yeni-sifre2"}},
       401,
       "E-posta veya mevcut şifre hatalı"},
      {{{"email", "kimse@example.com"}, {"current", "eski-sifre1"}, {"next", "yeni-sifre2"}},
       401,
       "E-posta veya mevcut şifre hatalı"},
      {{{"email", "ayse@example.com"}, {"current", "eski-sifre1"}, {"next", "eski-sifre1"}},
       400,
       "Yeni şifre mevcut şifreyle aynı olamaz"},
  };
  for (const auto& c : cases) {
    const auto reply = api.post("/api/auth/change-password-login", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.body, json({{"detail", c.detail}})) << c.body;
  }
  // The address is trimmed and compared without regard to case, as it is at sign-in.
  const auto ok = api.post(
      "/api/auth/change-password-login",
      {{"email", " AYSE@example.com "}, {"current", "eski-sifre1"}, {"next", "yeni-sifre2"}});
  EXPECT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "ayse@example.com"}, {"password", "yeni-sifre2"}})
          .status,
      200);
}

// The cloud: organisation "org" with branches A and B, an owner, a cashier limited to A and
// the operator.
class CloudPanel : public ::testing::Test {
 protected:
  // Declared before the server so that it is destroyed after it: the server is gone before the
  // database it uses.
  test::ScratchDatabase database{test::Backend::postgres};
  std::unique_ptr<TestServer> server;
  std::unique_ptr<ApiClient> api;
  std::string branch_a, branch_b, foreign_branch;

  void SetUp() override {
    // Without a PostgreSQL server the test fails instead of being skipped. The fatal failure
    // leaves SetUp at once, and GoogleTest then does not run the test body.
    if (test::postgres_server_url().empty()) GTEST_FAIL() << "MARKET_TEST_DATABASE_URL is not set";
    services::login_failures().clear_all();
    // The operator's account comes from these two SUPERADMIN settings; no row is added for it
    // below.
    server = std::make_unique<TestServer>(Environment{{"MARKET_MODE", "cloud"},
                                                      {"JWT_SECRET", "cloud-secret"},
                                                      {"DATABASE_URL", database.url()},
                                                      {"SUPERADMIN_EMAIL", "op@example.com"},
                                                      {"SUPERADMIN_PASSWORD", "operator-pw1"}},
                                          context_route);
    api = std::make_unique<ApiClient>(server->client());
    db::Session session = db::SessionLocal();
    auto branch = [&](const std::string& org, const std::string& name) {
      db::RowPtr row = db::Row::create(db::models::branches());
      row->set("org_id", org);
      row->set("name", name);
      // A branch row names itself as its own branch. The id is already there before the row is
      // flushed.
      row->set("branch_id", row->id());
      session.add(row);
      // Each branch is sent by itself, in the order A, B, X; a later test counts on A being the
      // organisation's first.
      session.flush();
      return row->id();
    };
    branch_a = branch("org", "A");
    branch_b = branch("org", "B");
    foreign_branch = branch("other", "X");
    session.commit();
    add_user("org", "Sahip", "owner",
             {{"email", "owner@example.com"}, {"password_hash", core::hash_password("owner-pw1")}});
    add_user("org", "Kasiyer", "cashier",
             {{"email", "cashier@example.com"},
              {"password_hash", core::hash_password("cashier-pw1")},
              {"branch_id", branch_a}});
  }

  std::string login(const std::string& email, const std::string& password) {
    const auto reply = api->post("/api/auth/login", {{"email", email}, {"password", password}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body.value("token", "");
  }
};

TEST_F(CloudPanel, APinLoginIsRefusedAndCountedAgainstTheAddress) {
  // The refusal does not depend on the PIN or the user, but it still counts: after eight of them
  // the address is locked, even for the owner's right password.
  for (int i = 0; i < 8; ++i) {
    const auto reply = api->post("/api/auth/login", {{"user_id", "x"}, {"pin", "1234"}});
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(
        reply.body["detail"],
        "Web panelinde e-posta ve şifrenizle giriş yapın (PIN yalnızca dükkân bilgisayarında)");
  }
  EXPECT_EQ(
      api->post("/api/auth/login", {{"email", "owner@example.com"}, {"password", "owner-pw1"}})
          .status,
      429);
}

TEST_F(CloudPanel, GuessesAtAnotherAccountsPasswordAreNotForgivenByOnesOwnSignIn) {
  // The new password meets the length, letter and digit rules, so each call gets as far as
  // checking the current one.
  auto guess = [&](const std::string& current) {
    return api->post(
        "/api/auth/change-password-login",
        {{"email", "owner@example.com"}, {"current", current}, {"next", "ele-gecirdim1"}});
  };
  for (int i = 0; i < 7; ++i) EXPECT_EQ(guess("tahmin-" + std::to_string(i)).status, 401);
  // A good sign-in to another account must not wipe the seven failures. If it did, the right guess
  // below would be accepted and the owner's password changed.
  login("cashier@example.com", "cashier-pw1");
  EXPECT_EQ(guess("tahmin-7").status, 401);
  const auto right = guess("owner-pw1");
  EXPECT_EQ(right.status, 429);
  EXPECT_EQ(right.body,
            json({{"detail", "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."}}));
  // Clearing the address is enough, because the owner's account has only eight of its fifteen
  // failures. That the old password works shows that the refused change stored nothing.
  services::login_failures().clear("127.0.0.1");
  login("owner@example.com", "owner-pw1");
}

TEST_F(CloudPanel, PasswordChangesAtSignInCountAgainstTheAccountFromEveryAddress) {
  for (int i = 0; i < 15; ++i) {
    // Clearing the address's count stands in for callers on other addresses.
    services::login_failures().clear("127.0.0.1");
    // The address is sent in mixed case and later in lower case; both must fall on the same
    // account.
    const auto reply =
        api->post("/api/auth/change-password-login", {{"email", "Owner@Example.com"},
                                                      {"current", "tahmin-" + std::to_string(i)},
                                                      {"next", "ele-gecirdim1"}});
    EXPECT_EQ(reply.status, 401);
  }
  services::login_failures().clear("127.0.0.1");
  const json limited = {{"detail", "Çok fazla hatalı deneme. 10 dakika sonra tekrar deneyin."}};
  const auto change = api->post(
      "/api/auth/change-password-login",
      {{"email", "owner@example.com"}, {"current", "owner-pw1"}, {"next", "ele-gecirdim1"}});
  EXPECT_EQ(change.status, 429);
  EXPECT_EQ(change.body, limited);
  // The count is shared with the ordinary sign-in, so the right password is refused there too.
  const auto sign_in =
      api->post("/api/auth/login", {{"email", "owner@example.com"}, {"password", "owner-pw1"}});
  EXPECT_EQ(sign_in.status, 429);
  EXPECT_EQ(sign_in.body, limited);
}

TEST_F(CloudPanel, BranchesAreChosenWithinTheUsersLimit) {
  const std::string owner = login("owner@example.com", "owner-pw1");
  const std::string cashier = login("cashier@example.com", "cashier-pw1");
  // result is the branch id expected with a 200 and the error text expected with a 403. A branch
  // that does not exist gets the same text as another organisation's branch, so the answer does
  // not reveal which ids are in use.
  const struct {
    std::string token;
    std::string branch;
    int status;
    std::string result;
  } cases[] = {
      {owner, "", 200, branch_a},  // the organisation's first branch
      {owner, branch_b, 200, branch_b},
      {cashier, "", 200, branch_a},
      {cashier, branch_a, 200, branch_a},
      {cashier, branch_b, 403, "Bu şubeye erişiminiz yok"},
      {owner, foreign_branch, 403, "Şube bu firmaya ait değil"},
      {owner, "missing", 403, "Şube bu firmaya ait değil"},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    // An empty branch means that no header is sent, which lets the server choose: the
    // organisation's first branch for the owner, the assigned one for the cashier.
    if (!c.branch.empty()) headers.emplace("X-Branch", c.branch);
    const auto reply = api->get("/api/test/ctx", c.token, headers);
    EXPECT_EQ(reply.status, c.status) << c.branch;
    EXPECT_EQ(c.status == 200 ? reply.body["branch_id"] : reply.body["detail"], c.result)
        << c.branch;
  }
}

TEST_F(CloudPanel, TheOperatorPicksAnOrganisationAndAloneReachesOperatorEndpoints) {
  const std::string operator_token = login("op@example.com", "operator-pw1");
  // The operator belongs to no organisation, so a business context cannot be built until the X-Org
  // header names one.
  const auto no_org = api->get("/api/test/ctx", operator_token);
  EXPECT_EQ(no_org.status, 400);
  EXPECT_EQ(no_org.body, json({{"detail", "Firma seçin"}}));
  const auto chosen = api->get("/api/test/ctx", operator_token, {{"X-Org", "org"}});
  EXPECT_EQ(chosen.body["org_id"], "org");
  EXPECT_EQ(api->get("/api/test/admin", operator_token).status, 200);
  const auto owner = api->get("/api/test/admin", login("owner@example.com", "owner-pw1"));
  EXPECT_EQ(owner.status, 403);
  EXPECT_EQ(owner.body, json({{"detail", "Yalnızca Tavilor yöneticisi"}}));
}

TEST_F(CloudPanel, DevicesAreKnownByTheirTokensDigestAndRecordTheirCalls) {
  const std::string token = core::new_token();
  std::string device_id;
  {
    db::Session session = db::SessionLocal();
    db::RowPtr device = db::Row::create(db::models::devices());
    device->set("org_id", "org");
    device->set("branch_id", branch_a);
    // Only the digest is stored. The server has to hash the token it receives and look for that
    // value.
    device->set("token_hash", core::sha256(token));
    device->set("app_version", "0.9");
    session.add(device);
    db::RowPtr revoked = db::Row::create(db::models::devices());
    revoked->set("org_id", "org");
    revoked->set("branch_id", branch_a);
    revoked->set("token_hash", core::sha256("revoked-token"));
    revoked->set("revoked", true);
    session.add(revoked);
    session.commit();
    // The id is copied out because the row and its session end with this block.
    device_id = device->id();
  }
  const auto ok =
      api->post("/api/test/device", json::object(), "", {{"Authorization", "device " + token}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.body["device"], device_id);
  // A new session, so that the row is read as the request committed it. The call sent no version,
  // so the stored "0.9" must stay rather than be emptied.
  db::Session session = db::SessionLocal();
  db::RowPtr device = session.get(db::models::devices(), device_id);
  EXPECT_FALSE(device->is_null("last_seen"));
  EXPECT_EQ(device->text("app_version"), "0.9");
  EXPECT_EQ(device->text("last_ip"), "127.0.0.1");

  // A good token under the Bearer scheme counts as no device token at all. A revoked token and an
  // unknown one get the same text.
  const struct {
    httplib::Headers headers;
    std::string detail;
  } refused[] = {
      {{}, "Cihaz jetonu yok"},
      {{{"Authorization", "Bearer " + token}}, "Cihaz jetonu yok"},
      {{{"Authorization", "Device revoked-token"}}, "Cihaz tanınmadı veya iptal edildi"},
      {{{"Authorization", "Device wrong"}}, "Cihaz tanınmadı veya iptal edildi"},
  };
  for (const auto& c : refused) {
    const auto reply = api->post("/api/test/device", json::object(), "", c.headers);
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.body, json({{"detail", c.detail}}));
  }
}

}  // namespace
}  // namespace market::api
