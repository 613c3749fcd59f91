/*
 * Checks the business rules behind the generic record endpoints: products, parties, cash accounts
 * and warehouses. Records are mostly saved through the API, while stock moves, branch settings and
 * rows of other branches are written straight to the database to set the scene. The tests then
 * compare the replies with the stored rows, the price history, the ledger and the audit log. Most
 * tests walk a table of cases against one shared shop, so earlier cases leave rows behind and the
 * order of cases can matter.
 */
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

constexpr const char* DAY = "2026-11-08T10:00:00";

class MasterRules : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    db::Session session = db::SessionLocal();
    // `move` needs a warehouse, so this relies on the shop's set-up having made one.
    warehouse = session.query(models::warehouses()).where("org_id", org).first()->id();
  }

  // An empty token means the owner. A failed save is reported but the body is still returned,
  // because a gtest ASSERT cannot be used in a function that returns a value.
  json save(const std::string& table, const json& body, const std::string& token = "") {
    const auto reply = api->post("/api/m/" + table, body, token.empty() ? owner_token : token);
    EXPECT_EQ(reply.status, 200) << table << " " << body << " -> " << reply.body;
    return reply.body;
  }

  std::string product(const std::string& name, const std::string& barcode, json extra = {}) {
    json body = {{"name", name}, {"barcode", barcode}};
    // The default `{}` makes a null JSON value, and calling update with null would throw.
    if (extra.is_object()) body.update(extra);
    return save("products", body)["id"];
  }

  // `qty` is signed and the stock is the sum of the moves: 1000 followed by -1000 leaves nothing.
  void move(const std::string& product_id, std::int64_t qty, std::int64_t unit_cost = 0) {
    add_row(models::stock_moves(), {{"product_id", product_id},
                                    {"warehouse_id", warehouse},
                                    {"qty", qty},
                                    {"kind", "duzeltme"},
                                    {"date", DAY},
                                    {"unit_cost", unit_cost},
                                    {"branch_id", branch}});
  }

  // Hands the callback a copy of the whole settings object and writes it back, so a test can also
  // erase a key, which a merging save through the API would not do.
  void set_branch_settings(const std::function<void(json&)>& change) {
    db::Session session = db::SessionLocal();
    db::RowPtr row = session.get(models::branches(), branch);
    json settings = row->json("settings");
    change(settings);
    row->set("settings", settings);
    session.commit();
  }

  // Oldest first: callers take front() for the first entry and back() for the latest.
  std::vector<db::RowPtr> rows(const db::Table& table) {
    db::Session session = db::SessionLocal();
    return session.query(table).where("org_id", org).order_by("created_at").all();
  }

  std::string warehouse;
};

TEST_P(MasterRules, PurchasePricesAndCostsAreNullForUsersWhoMayNotSeeThem) {
  const std::string id = product("Gübre", "111", {{"buy_price", 900}, {"fx_buy_price", 30}});
  move(id, 2000, 900);
  const std::string cashier = token_for(add_user("Can", "cashier"));
  // The same product is read by both users; hidden amounts must be null and not 0, which would
  // look like a real price.
  const struct {
    std::string token;
    json buy_price, fx_buy_price, unit_cost;
  } cases[] = {
      {owner_token, 900, 30, 900},
      {cashier, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto list = api->get("/api/m/products", c.token);
    ASSERT_EQ(list.body.size(), 1u);
    EXPECT_EQ(list.body[0]["buy_price"], c.buy_price);
    EXPECT_EQ(list.body[0]["fx_buy_price"], c.fx_buy_price);
    // Stock is not hidden: both users see 2000.
    EXPECT_EQ(list.body[0]["stock"], 2000);
    const auto one = api->get("/api/m/products/" + id, c.token);
    EXPECT_EQ(one.body["buy_price"], c.buy_price);
    EXPECT_EQ(one.body["fx_buy_price"], c.fx_buy_price);
    ASSERT_EQ(one.body["moves"].size(), 1u);
    EXPECT_EQ(one.body["moves"][0]["unit_cost"], c.unit_cost);
    // Moves without a lot are gathered under one entry with empty lot and expiry.
    EXPECT_EQ(one.body["lots"], json::array({{{"lot", ""}, {"skt", ""}, {"qty", 2000}}}));
  }
  const auto refused = api->post("/api/m/products", {{"id", id}, {"name", "x"}}, cashier);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, json({{"detail", "Bu işlem için yetkiniz yok: Ürün kartı düzenleme"},
                                {"code", "yetki"}}));
}

TEST_P(MasterRules, AMaskedPriceSentBackUnchangedKeepsTheStoredOne) {
  const std::string id = product("Gübre", "111", {{"buy_price", 900}});
  // The extra permission lets this cashier edit products but not see purchase prices, so the
  // record read next carries a null buy_price.
  const std::string clerk =
      token_for(add_user("Can", "cashier", {{"extra_perms", json::array({"product.manage"})}}));
  const json record = api->get("/api/m/products/" + id, clerk).body;
  // Sends the whole record back, as an edit form would, including the masked null.
  json edited = record;
  edited["sale_price"] = 1500;
  const json saved = save("products", edited, clerk);
  EXPECT_EQ(saved["buy_price"], nullptr);
  EXPECT_EQ(saved["sale_price"], 1500);
  // Only the database can show this, since the clerk's reply is null either way: the null was not
  // taken as a new price and 900 is still there.
  EXPECT_EQ(stored(models::products(), id)->integer("buy_price"), 900);
}

TEST_P(MasterRules, ABarcodeOrGtinIsRequiredUnlessTheBranchSaysOtherwise) {
  const std::string refusal =
      "Barkod veya karekod (GTIN) zorunlu. Barkodu yoksa \"Barkod üret\" ile dükkan barkodu "
      "oluşturun.";
  // Only an explicit false, or 0, lifts the rule; a missing key counts as required. The barcode of
  // two spaces counts as blank, and the two accepted products show that blank barcodes do not
  // collide with each other.
  const struct {
    std::function<void(json&)> settings;
    int status;
  } cases[] = {
      {[](json& s) { s["barkod_zorunlu"] = false; }, 200},
      {[](json& s) { s.erase("barkod_zorunlu"); }, 400},
      {[](json& s) { s["barkod_zorunlu"] = true; }, 400},
      {[](json& s) { s["barkod_zorunlu"] = 0; }, 200},
  };
  for (const auto& c : cases) {
    set_branch_settings(c.settings);
    const auto reply =
        api->post("/api/m/products", {{"name", "Maydanoz"}, {"barcode", "  "}}, owner_token);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 400) {
      EXPECT_EQ(reply.body["detail"], refusal);
    }
  }
  // The last case left the rule switched off, so it is put back before checking that a GTIN alone
  // satisfies it.
  set_branch_settings([](json& s) { s.erase("barkod_zorunlu"); });
  EXPECT_EQ(save("products", {{"name", "Karekodlu"}, {"gtin", "08690000000017"}})["barcode"], "");
  const auto blank = api->post("/api/m/products", {{"name", " "}, {"barcode", "9"}}, owner_token);
  EXPECT_EQ(blank.body, json({{"detail", "Ürün adı zorunlu"}, {"code", "hata"}}));
}

TEST_P(MasterRules, BarcodesAndGtinsAreUniqueAmongLiveProducts) {
  // Inactive but not deleted, so its barcode and GTIN stay taken.
  const std::string old = product("Eski", "111", {{"gtin", "0869"}, {"active", false}});
  const std::string gone = product("Silinen", "222");
  ASSERT_EQ(api->del("/api/m/products/" + gone, owner_token).status, 200);
  // Spaces around a barcode are ignored (" 111 " clashes with "111"), a product does not clash
  // with itself, and a deleted product's "222" is free again. The rename to "Eski 2" must stay
  // behind the two refusals, because their messages quote the name "Eski".
  const struct {
    json body;
    int status;
    std::string detail;
  } cases[] = {
      {{{"name", "Yeni"}, {"barcode", " 111 "}}, 400, "Bu barkod başka üründe kayıtlı: Eski"},
      {{{"name", "Yeni"}, {"barcode", "333"}, {"gtin", "0869"}},
       400,
       "Bu GTIN başka üründe kayıtlı: Eski"},
      {{{"id", old}, {"barcode", "111"}, {"name", "Eski 2"}}, 200, ""},
      {{{"name", "Yeni"}, {"barcode", "222"}}, 200, ""},
  };
  for (const auto& c : cases) {
    const auto reply = api->post("/api/m/products", c.body, owner_token);
    EXPECT_EQ(reply.status, c.status) << c.body << " -> " << reply.body;
    if (c.status == 400) {
      EXPECT_EQ(reply.body["detail"], c.detail) << c.body;
    }
  }
}

TEST_P(MasterRules, PriceChangesOfAProductAreRecordedInItsHistory) {
  const std::string id = product("Çay", "111", {{"sale_price", 1000}, {"label_price", 1100}});
  // Two of the three prices change: "12,50" is 1250 against 1000, and buy_price goes from 0 to
  // 700. The label price is sent with its old value and must leave no history row.
  save("products", {{"id", id},
                    {"sale_price", "12,50"},
                    {"label_price", 1100},
                    {"buy_price", 700},
                    {"name", "Çay 1 kg"}});
  const auto history = rows(models::price_history());
  ASSERT_EQ(history.size(), 2u);
  using Change = std::pair<std::int64_t, std::int64_t>;
  // Keyed by field because both rows come from one save and may share a time stamp, which leaves
  // their order open.
  std::map<std::string, Change> changes;
  for (const auto& h : history) {
    EXPECT_EQ(h->text("product_id"), id);
    EXPECT_EQ(h->text("user_name"), "Ayşe");
    changes[h->text("field")] = {h->integer("old"), h->integer("new")};
  }
  EXPECT_EQ(changes["sale_price"], Change(1000, 1250));
  EXPECT_EQ(changes["buy_price"], Change(0, 700));

  std::vector<std::string> audit;
  for (const auto& a : rows(models::audit_log())) {
    audit.push_back(a->text("action") + " " + a->text("entity") + " " + a->text("detail"));
  }
  // The detail is the product's name after each save, so the update shows the new name.
  EXPECT_EQ(audit, (std::vector<std::string>{"ekle products Çay", "guncelle products Çay 1 kg"}));
}

TEST_P(MasterRules, ANewPartyMayCarryAnOpeningBalance) {
  // Text is read the Turkish way, with a dot for thousands and a comma for decimals, and kept in
  // hundredths: "1.250,00" becomes 125000. The number -5000 is taken as it is. Zero, empty text
  // and null open no ledger entry.
  const struct {
    json opening;
    std::int64_t amount;  // 0: no entry
  } cases[] = {
      {"1.250,00", 125000}, {-5000, -5000}, {"0", 0}, {"", 0}, {nullptr, 0},
  };
  for (const auto& c : cases) {
    const std::int64_t before = count(models::ledger());
    const std::string id =
        save("parties", {{"name", "Veli"}, {"opening_balance", c.opening}})["id"];
    // The comparison adds 1 or 0. The count is taken anew in each round because entries of earlier
    // cases stay.
    EXPECT_EQ(count(models::ledger()), before + (c.amount != 0)) << c.opening;
    const auto party = api->get("/api/m/parties/" + id, owner_token);
    EXPECT_EQ(party.body["balance"], c.amount) << c.opening;
  }
  // The oldest entry belongs to the first case, hence 125000.
  const auto entry = rows(models::ledger()).front();
  EXPECT_EQ(entry->text("kind"), "acilis");
  EXPECT_EQ(entry->integer("amount"), 125000);
  EXPECT_EQ(entry->text("description"), "Açılış bakiyesi");
  // 19 characters is the length of a time like "2026-11-08T10:00:00", without fractions or a zone.
  EXPECT_EQ(entry->text("date").size(), 19u);
  EXPECT_EQ(entry->text("branch_id"), branch);
  // All five parties are called "Veli", so this expects the first case's party at the head of the
  // list; the lower-case query also shows that the search ignores case.
  EXPECT_EQ(api->get("/api/m/parties?q=veli", owner_token).body[0]["balance"], 125000);
}

TEST_P(MasterRules, AnIdentityNumberHasElevenDigits) {
  // Spaces around the number are ignored and an empty one is allowed. "1234567890a" has the right
  // length but is refused for its letter. The first two cases store the same number twice, so it
  // need not be unique.
  const struct {
    std::string tc_no;
    int status;
  } cases[] = {{"12345678901", 200}, {" 12345678901 ", 200}, {"", 200},
               {"1234567890", 400},  {"1234567890a", 400},   {"123456789012", 400}};
  for (const auto& c : cases) {
    const auto reply =
        api->post("/api/m/parties", {{"name", "Ali"}, {"tc_no", c.tc_no}}, owner_token);
    EXPECT_EQ(reply.status, c.status) << c.tc_no;
    if (c.status == 400) {
      EXPECT_EQ(reply.body["detail"], "TC kimlik no 11 haneli olmalı");
    }
  }
}

TEST_P(MasterRules, DeletingKeepsRowsAndRefusesStockAndBalances) {
  const std::string stocked = product("Stoklu", "1");
  move(stocked, 1000);
  const std::string moved = product("Satılmış", "2");
  move(moved, 1000);
  // Brings the stock back to 0 while the product keeps a history, which is what separates it from
  // `unused`.
  move(moved, -1000);
  const std::string unused = product("Hiç", "3");
  const std::string owing = save("parties", {{"name", "Borçlu"}, {"opening_balance", 100}})["id"];
  const std::string settled = save("parties", {{"name", "Temiz"}})["id"];
  // Remaining stock or an open balance refuses the deletion. The products with and without moves
  // both answer "ok", so the difference between them only shows in the rows checked below.
  const struct {
    std::string table, id;
    int status;
    std::string detail;
  } cases[] = {
      {"products", stocked, 400, "Stokta olan ürün silinemez; pasife alın."},
      {"parties", owing, 400,
       "Bakiyesi olan cari silinemez. Önce tahsilat / ödeme ile bakiyeyi sıfırlayın."},
      {"products", moved, 200, ""},
      {"products", unused, 200, ""},
      {"parties", settled, 200, ""},
  };
  for (const auto& c : cases) {
    const auto reply = api->del("/api/m/" + c.table + "/" + c.id, owner_token);
    EXPECT_EQ(reply.status, c.status) << c.id;
    EXPECT_EQ(reply.body, c.status == 200 ? json({{"ok", true}})
                                          : json({{"detail", c.detail}, {"code", "hata"}}));
  }
  // A product with moves is only made inactive, so its history still has a product to point to;
  // one that was never moved gets the deleted flag.
  const db::RowPtr deactivated = stored(models::products(), moved);
  EXPECT_FALSE(deactivated->boolean("active"));
  EXPECT_FALSE(deactivated->boolean("deleted"));
  EXPECT_TRUE(stored(models::products(), unused)->boolean("deleted"));
  EXPECT_TRUE(stored(models::parties(), settled)->boolean("deleted"));
  EXPECT_EQ(api->get("/api/m/products/" + unused, owner_token).status, 404);
  // Only `stocked` is listed by default; include_inactive adds `moved`, while the deleted product
  // stays hidden in both lists.
  EXPECT_EQ(api->get("/api/m/products", owner_token).body.size(), 1u);
  EXPECT_EQ(api->get("/api/m/products?include_inactive=1", owner_token).body.size(), 2u);
  EXPECT_EQ(rows(models::audit_log()).back()->text("action"), "sil");
}

TEST_P(MasterRules, ADefaultClearsTheOthersOfItsKindInTheBranch) {
  const json kasa =
      save("cash_accounts", {{"name", "İkinci kasa"}, {"kind", "kasa"}, {"is_default", true}});
  // The request named no branch; the server filled in the shop's own.
  EXPECT_EQ(kasa["branch_id"], branch);
  std::map<std::string, bool> defaults;
  for (const json& a : api->get("/api/m/cash_accounts", owner_token).body) {
    defaults[a["name"]] = a["is_default"];
    EXPECT_EQ(a["balance"], 0);
  }
  // The default is kept per kind: the new "kasa" takes it from "Merkez kasa", while the bank and
  // POS accounts keep theirs.
  EXPECT_EQ(defaults, (std::map<std::string, bool>{{"Merkez kasa", false},
                                                   {"İkinci kasa", true},
                                                   {"Banka hesabı", true},
                                                   {"POS (kredi kartı)", true}}));
  // Warehouses have no kind here, so a new default clears the one from the set-up.
  save("warehouses", {{"name", "Arka depo"}, {"is_default", true}});
  EXPECT_FALSE(stored(models::warehouses(), warehouse)->boolean("is_default"));
}

TEST_P(MasterRules, AUserLimitedToABranchChangesOnlyItsOwnAndSharedRows) {
  const std::string other = add_row(models::branches(), {{"name", "Şube B"}});
  const std::string theirs =
      add_row(models::warehouses(), {{"name", "B deposu"}, {"branch_id", other}});
  const std::string theirs_cash = add_row(
      models::cash_accounts(), {{"name", "B kasası"}, {"kind", "kasa"}, {"branch_id", other}});
  // Without a branch_id the row belongs to all branches, and a limited user may change it too.
  const std::string shared = add_row(models::warehouses(), {{"name", "Ortak depo"}});
  const std::string limited = token_for(add_user("Mehmet", "manager", {{"branch_id", branch}}));
  const std::string unlimited = token_for(add_user("Zeynep", "manager"));
  // Has the same branch limit as `limited` but the owner's role, which is expected to outweigh the
  // limit.
  const std::string limited_owner = token_for(add_user("Ortak", "owner", {{"branch_id", branch}}));
  // The refused cases come before the ones that rename the same rows. If the unlimited manager
  // went first, `theirs` would already be called "Yeni ad" and the check after the refusal would
  // fail.
  const struct {
    std::string token, table, id;
    int status;
  } cases[] = {
      {limited, "warehouses", theirs, 403},    {limited, "cash_accounts", theirs_cash, 403},
      {limited, "warehouses", warehouse, 200}, {limited, "warehouses", shared, 200},
      {unlimited, "warehouses", theirs, 200},  {limited_owner, "cash_accounts", theirs_cash, 200},
  };
  for (const auto& c : cases) {
    const auto saved = api->post("/api/m/" + c.table, {{"id", c.id}, {"name", "Yeni ad"}}, c.token);
    EXPECT_EQ(saved.status, c.status) << c.table << " " << c.id;
    if (c.status == 403) {
      EXPECT_EQ(saved.body, json({{"detail", "Bu şubeye erişiminiz yok"}, {"code", "yetki"}}));
      // Deleting must meet the same limit as saving, and the stored row is then read to make sure
      // neither attempt changed it.
      EXPECT_EQ(api->del("/api/m/" + c.table + "/" + c.id, c.token).status, 403);
      const db::RowPtr row =
          stored(c.table == "warehouses" ? models::warehouses() : models::cash_accounts(), c.id);
      EXPECT_NE(row->text("name"), "Yeni ad");
      EXPECT_FALSE(row->boolean("deleted"));
    }
  }
}

MARKET_BOTH_DATABASES(MasterRules);

}  // namespace
}  // namespace market::test
