#include <gtest/gtest.h>

#include "market/core/security/credentials.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

const json ALL_BRANCHES = nullptr;

// The shop's owner Ayşe, a manager Mehmet who may manage users and a cashier Can.
class Users : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    manager = add_user("Mehmet", "manager",
                       {{"email", "mehmet@example.com"},
                        {"pin_hash", core::hash_password("4321")},
                        {"extra_perms", json::array({"users.manage"})},
                        {"branch_id", branch}});
    cashier = add_user("Can", "cashier", {{"pin_hash", core::hash_password("5555")}});
    manager_token = token_for(manager);
  }

  std::int64_t user_audits() {
    db::Session session = db::SessionLocal();
    return session.query(models::audit_log()).where("action", "kullanici").count();
  }

  std::string manager, cashier, manager_token;
};

TEST_P(Users, EachRuleOfASaveRefusesItWithNothingStored) {
  const std::string foreign_branch = add_row(models::branches(), {{"name", "X"}});
  {
    db::Session session = db::SessionLocal();
    session.get(models::branches(), foreign_branch)->set("org_id", "other-org");
    db::RowPtr stranger = db::Row::create(models::users());
    stranger->set("org_id", "other-org");
    stranger->set("name", "Yabancı");
    stranger->set("email", "yabanci@example.com");
    session.add(stranger);
    session.commit();
  }
  const std::string helper = token_for(
      add_user("Kasiyer Şef", "cashier", {{"extra_perms", json::array({"users.manage"})}}));
  const json pin = {{"pin", "9999"}};
  auto with_pin = [&](json body) {
    body.update(pin);
    return body;
  };
  const struct {
    std::string token;
    json body;
    int status;
    std::string detail;
  } cases[] = {
      {owner_token, with_pin({{"role", "superadmin"}}), 400, "Bu rolü atama yetkiniz yok"},
      {manager_token, with_pin({{"role", "manager"}}), 400, "Bu rolü atama yetkiniz yok"},
      {manager_token, with_pin({{"role", "owner"}}), 400, "Bu rolü atama yetkiniz yok"},
      {helper, with_pin({{"role", "cashier"}}), 400, "Bu rolü atama yetkiniz yok"},
      {owner_token, with_pin({{"email", " MEHMET@Example.com "}}), 400,
       "Bu e-posta başka kullanıcıda kayıtlı"},
      {owner_token, with_pin({{"email", "yabanci@example.com"}}), 400,
       "Bu e-posta başka kullanıcıda kayıtlı"},
      {manager_token, with_pin({{"id", owner}}), 400, "Bu kullanıcıyı düzenleyemezsiniz"},
      {owner_token, with_pin({{"id", "missing"}}), 404, "Kullanıcı bulunamadı"},
      {owner_token, with_pin({{"branch_id", "missing"}}), 400, "Şube bu firmaya ait değil"},
      {owner_token, with_pin({{"branch_id", foreign_branch}}), 400, "Şube bu firmaya ait değil"},
      {manager_token,
       with_pin({{"branch_id", branch},
                 {"extra_perms", json::array({"users.manage", "device.manage"})}}),
       400, "Kendinizde olmayan bir yetkiyi veremezsiniz"},
      {owner_token, {{"password", "12345"}}, 400, "Şifre en az 6 karakter"},
      {owner_token, {{"password", "ğüşiö"}}, 400, "Şifre en az 6 karakter"},
      {owner_token, {{"pin", "123"}}, 400, "PIN en az 4 rakam"},
      {owner_token, {{"pin", "12a4"}}, 400, "PIN en az 4 rakam"},
      {owner_token, {{"pin", ""}, {"password", ""}}, 400, "PIN veya şifre belirleyin"},
      {token_for(cashier), with_pin({}), 403, "Bu işlem için yetkiniz yok: Kullanıcı yönetimi"},
  };
  const std::int64_t users = count(models::users());
  for (const auto& c : cases) {
    const auto reply = api->post("/api/users", c.body, c.token);
    EXPECT_EQ(reply.status, c.status) << c.body << " -> " << reply.body;
    EXPECT_EQ(reply.body["detail"], c.detail) << c.body;
  }
  EXPECT_EQ(count(models::users()), users);
  EXPECT_EQ(user_audits(), 0);
}

TEST_P(Users, AnOwnerMayCreateAnotherOwner) {
  const auto reply = api->post("/api/users",
                               {{"name", "Ortak"},
                                {"email", " Ortak@Example.COM "},
                                {"phone", 5321112233},
                                {"role", "owner"},
                                {"pin", 2468},
                                {"password", "ğüşiöç"},
                                {"extra_perms", json::array({"x.y", 5, nullptr})}},
                               owner_token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["ok"], true);
  const db::RowPtr user = stored(models::users(), reply.body["id"]);
  EXPECT_EQ(user->text("email"), "ortak@example.com");
  EXPECT_EQ(user->text("phone"), "5321112233");
  EXPECT_EQ(user->text("role"), "owner");
  EXPECT_TRUE(user->boolean("active"));
  EXPECT_TRUE(user->is_null("branch_id"));
  EXPECT_EQ(user->json("extra_perms"), json::array({"x.y"}));
  EXPECT_TRUE(core::verify_password(user->text("pin_hash"), "2468"));
  EXPECT_TRUE(core::verify_password(user->text("password_hash"), "ğüşiöç"));
  db::Session session = db::SessionLocal();
  const db::RowPtr audit = session.query(models::audit_log()).where("action", "kullanici").first();
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->text("entity"), "users");
  EXPECT_EQ(audit->text("entity_id"), user->id());
  EXPECT_EQ(audit->text("detail"), "Ortak (owner)");
}

TEST_P(Users, ANewUserGetsTheDefaultsAndAManagerGivesOnlyWhatHeHolds) {
  const struct {
    json body;
    std::string name;
    bool active;
  } cases[] = {
      {{{"pin", "1111"}}, "Kullanıcı", true},
      {{{"pin", "1111"}, {"name", "Pasif"}, {"active", nullptr}}, "Pasif", false},
      {{{"pin", "1111"}, {"name", "Kapalı"}, {"active", false}}, "Kapalı", false},
      {{{"pin", "1111"}, {"name", "Yetkili"}, {"extra_perms", json::array({"users.manage"})}},
       "Yetkili",
       true},
  };
  for (const auto& c : cases) {
    json body = c.body;
    body["branch_id"] = branch;
    const auto reply = api->post("/api/users", body, manager_token);
    ASSERT_EQ(reply.status, 200) << c.body << " -> " << reply.body;
    const db::RowPtr user = stored(models::users(), reply.body["id"]);
    EXPECT_EQ(user->text("name"), c.name);
    EXPECT_EQ(user->text("role"), "cashier");
    EXPECT_EQ(user->boolean("active"), c.active) << c.body;
    EXPECT_TRUE(user->is_null("email"));
  }
}

TEST_P(Users, NobodyChangesTheirOwnRoleActivityOrLimits) {
  const auto own = api->post(
      "/api/users", {{"id", owner}, {"role", "cashier"}, {"active", false}, {"branch_id", branch}},
      owner_token);
  ASSERT_EQ(own.status, 200) << own.body;
  const db::RowPtr ayse = stored(models::users(), owner);
  EXPECT_EQ(ayse->text("role"), "owner");
  EXPECT_TRUE(ayse->boolean("active"));
  EXPECT_EQ(ayse->text("branch_id"), branch);
  EXPECT_EQ(ayse->text("name"), "Ayşe");

  const auto self = api->post("/api/users",
                              {{"id", manager},
                               {"role", "cashier"},
                               {"name", "Mehmet Bey"},
                               {"branch_id", ALL_BRANCHES},
                               {"extra_perms", json::array({"device.manage"})}},
                              manager_token);
  ASSERT_EQ(self.status, 200) << self.body;
  const db::RowPtr mehmet = stored(models::users(), manager);
  EXPECT_EQ(mehmet->text("name"), "Mehmet Bey");
  EXPECT_EQ(mehmet->text("role"), "manager");
  EXPECT_EQ(mehmet->text("branch_id"), branch);
  EXPECT_EQ(mehmet->json("extra_perms"), json::array({"users.manage"}));
  // A save without an e-mail clears it.
  EXPECT_TRUE(mehmet->is_null("email"));
}

TEST_P(Users, AUserLimitedToABranchGivesUsersThatBranchAloneAndEditsOnlyItsUsers) {
  const std::string other_branch = add_row(models::branches(), {{"name", "Çarşı"}});
  const std::string colleague = add_user(
      "Ece", "cashier", {{"pin_hash", core::hash_password("7777")}, {"branch_id", branch}});
  const std::string elsewhere = add_user(
      "Deniz", "cashier", {{"pin_hash", core::hash_password("8888")}, {"branch_id", other_branch}});
  const json pin = {{"pin", "9999"}};
  auto with_pin = [&](json body) {
    body.update(pin);
    return body;
  };
  const struct {
    json body;
    int status;
    std::string detail;
  } refused[] = {
      {with_pin({{"name", "Her yerde"}}), 403,
       "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"name", "Her yerde"}, {"branch_id", ""}}), 403,
       "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"name", "Çarşıda"}, {"branch_id", other_branch}}), 403,
       "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"id", colleague}, {"branch_id", ALL_BRANCHES}}), 403,
       "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"id", colleague}}), 403, "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"id", colleague}, {"branch_id", other_branch}}), 403,
       "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz"},
      {with_pin({{"id", cashier}, {"branch_id", branch}}), 400, "Bu kullanıcıyı düzenleyemezsiniz"},
      {with_pin({{"id", elsewhere}, {"branch_id", branch}}), 400,
       "Bu kullanıcıyı düzenleyemezsiniz"},
  };
  const std::int64_t users = count(models::users());
  for (const auto& c : refused) {
    const auto reply = api->post("/api/users", c.body, manager_token);
    EXPECT_EQ(reply.status, c.status) << c.body << " -> " << reply.body;
    EXPECT_EQ(reply.body.value("detail", ""), c.detail) << c.body;
  }
  EXPECT_EQ(count(models::users()), users);
  EXPECT_TRUE(stored(models::users(), cashier)->is_null("branch_id"));
  EXPECT_EQ(stored(models::users(), colleague)->text("branch_id"), branch);
  EXPECT_EQ(stored(models::users(), elsewhere)->text("branch_id"), other_branch);
  EXPECT_EQ(user_audits(), 0);

  const auto made =
      api->post("/api/users", with_pin({{"name", "Yeni"}, {"branch_id", branch}}), manager_token);
  ASSERT_EQ(made.status, 200) << made.body;
  EXPECT_EQ(stored(models::users(), made.body["id"])->text("branch_id"), branch);
  const auto edited = api->post(
      "/api/users", with_pin({{"id", colleague}, {"name", "Ece Hanım"}, {"branch_id", branch}}),
      manager_token);
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(stored(models::users(), colleague)->text("name"), "Ece Hanım");
}

TEST_P(Users, AnOwnerGivesAnyBranchOrNone) {
  const std::string other_branch = add_row(models::branches(), {{"name", "Çarşı"}});
  const auto everywhere =
      api->post("/api/users", {{"name", "Her yerde"}, {"pin", "9999"}}, owner_token);
  ASSERT_EQ(everywhere.status, 200) << everywhere.body;
  EXPECT_TRUE(stored(models::users(), everywhere.body["id"])->is_null("branch_id"));
  const struct {
    std::string id;
    json branch_id;
  } cases[] = {
      {cashier, other_branch},
      {cashier, ALL_BRANCHES},
      {manager, other_branch},
      {manager, ALL_BRANCHES},
  };
  for (const auto& c : cases) {
    const auto reply = api->post(
        "/api/users", {{"id", c.id}, {"role", "cashier"}, {"branch_id", c.branch_id}}, owner_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const db::RowPtr user = stored(models::users(), c.id);
    if (c.branch_id.is_null()) {
      EXPECT_TRUE(user->is_null("branch_id")) << c.id;
    } else {
      EXPECT_EQ(user->text("branch_id"), c.branch_id) << c.id;
    }
  }
}

TEST_P(Users, TheListShowsEveryLiveUserWithoutHashes) {
  add_user("Pasif", "cashier", {{"active", false}});
  add_user("Silinmiş", "cashier", {{"deleted", true}});
  const auto list = api->get("/api/users", owner_token);
  ASSERT_EQ(list.status, 200);
  std::vector<std::string> names;
  for (const json& u : list.body) {
    names.push_back(u["name"]);
    EXPECT_FALSE(u.contains("password_hash"));
    EXPECT_FALSE(u.contains("pin_hash"));
    EXPECT_EQ(u["has_password"], false);
    EXPECT_EQ(u["has_pin"], u["name"] != "Pasif");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ayşe", "Can", "Mehmet", "Pasif"}));
  EXPECT_EQ(api->get("/api/users", token_for(cashier)).status, 403);
}

MARKET_BOTH_DATABASES(Users);

}  // namespace
}  // namespace market::test
