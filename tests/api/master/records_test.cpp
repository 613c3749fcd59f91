/*
 * Drives the generic record endpoints under /api/m/ over HTTP: saving, reading one, listing and
 * deleting. A post without an id creates a record and one with an id changes it, so several cases
 * save first and feed the returned id into the next request. Replies are checked as JSON, and
 * where a refusal or a protected column matters the database is read as well. The cases lean on
 * what the set-up leaves behind: one organization, one branch, one owner and 15 categories.
 */
#include <gtest/gtest.h>

#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// Both helpers return a value, so they can only use EXPECT: ASSERT needs a void function. After a
// failed request the failure is recorded and the test goes on with whatever body came back.
class MasterData : public ShopTest {
 protected:
  // Saves as the owner and expects success.
  json save(const std::string& table, const json& body) {
    const auto reply = api->post("/api/m/" + table, body, owner_token);
    EXPECT_EQ(reply.status, 200) << table << " " << body << " -> " << reply.body;
    return reply.body;
  }

  // Keeps the order of the reply, so comparing the result with a list also checks the sorting. An
  // empty token means the owner's, so a call without a login cannot be made through here; such
  // cases use api->get directly.
  std::vector<std::string> names(const std::string& path, const std::string& token = "") {
    const auto reply = api->get(path, token.empty() ? owner_token : token);
    EXPECT_EQ(reply.status, 200) << path << " -> " << reply.body;
    std::vector<std::string> out;
    for (const json& record : reply.body) out.push_back(record["name"]);
    return out;
  }
};

TEST_P(MasterData, AProductRoundTripsWithAmountsTypedAsTextOrNumbers) {
  // Text amounts are read the Turkish way, with a dot for thousands and a comma for decimals, and
  // stored in hundredths: "12,50" becomes 1250 and "1.234,56" becomes 123456. A JSON number is
  // taken as already being in hundredths, so 1300 stays 1300. Quantities are stored in
  // thousandths, so "1,5" becomes 1500.
  const json saved = save("products", {{"name", "Çay 1 kg"},
                                       {"barcode", "8690000000017"},
                                       {"sale_price", "12,50"},
                                       {"sale_price2", 1300},
                                       {"buy_price", "1.234,56"},
                                       {"min_stock", "1,5"},
                                       {"kdv_rate", 20},
                                       {"stock", 99},
                                       {"unknown", "dropped"}});
  EXPECT_EQ(saved["sale_price"], 1250);
  EXPECT_EQ(saved["sale_price2"], 1300);
  EXPECT_EQ(saved["buy_price"], 123456);
  EXPECT_EQ(saved["min_stock"], 1500);
  // Neither unit nor track_lot was sent, so these are the defaults. A product carries no branch,
  // unlike the warehouse in the next test, which gets the caller's.
  EXPECT_EQ(saved["unit"], "adet");
  EXPECT_EQ(saved["track_lot"], true);
  EXPECT_TRUE(saved["branch_id"].is_null());
  EXPECT_EQ(saved["org_id"], org);
  EXPECT_FALSE(saved.contains("unknown"));

  const auto one = api->get("/api/m/products/" + saved["id"].get<std::string>(), owner_token);
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(one.body["name"], "Çay 1 kg");
  // The 99 sent as stock has no effect: a product without lots or moves reads as 0.
  EXPECT_EQ(one.body["stock"], 0);
  EXPECT_EQ(one.body["lots"], json::array());
  EXPECT_EQ(one.body["moves"], json::array());
  EXPECT_EQ(one.body["hlc"], saved["hlc"]);

  const auto list = api->get("/api/m/products", owner_token);
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["sale_price"], 1250);
  EXPECT_EQ(list.body[0]["stock"], 0);
  EXPECT_EQ(list.body[0]["reserved"], 0);
  EXPECT_EQ(list.body[0]["incoming"], 0);
}

TEST_P(MasterData, AClientCannotChooseTheRecordsIdentityOwnerOrStamps) {
  const json saved = save("warehouses", {{"name", "Arka depo"}});
  EXPECT_EQ(saved["branch_id"], branch);
  const std::string id = saved["id"];
  // The id makes this a change of the record saved above. Of the other fields only the name may
  // get through; the rest are values the server sets for itself.
  const json changed = save("warehouses", {{"id", id},
                                           {"name", "Arka depo 2"},
                                           {"org_id", "other-org"},
                                           {"branch_id", "other-branch"},
                                           {"deleted", true},
                                           {"seq", 999999},
                                           {"hlc", "9999999999999-zzzz-x"},
                                           {"created_at", "2000-01-01T00:00:00.000Z"}});
  EXPECT_EQ(changed["id"], id);
  EXPECT_EQ(changed["org_id"], org);
  EXPECT_EQ(changed["branch_id"], branch);
  // Sending deleted as true through a save does not delete the record.
  EXPECT_EQ(changed["deleted"], false);
  EXPECT_EQ(changed["created_at"], saved["created_at"]);
  EXPECT_NE(changed["hlc"], "9999999999999-zzzz-x");
  EXPECT_NE(changed["seq"], 999999);
  // Reads the row itself, so a reply that merely looked right while other values were stored would
  // still fail.
  const db::RowPtr row = stored(models::warehouses(), id);
  EXPECT_EQ(row->text("name"), "Arka depo 2");
  EXPECT_EQ(row->text("org_id"), org);
  EXPECT_EQ(row->text("branch_id"), branch);
}

// The accepted forms differ by column type. A fraction such as 12.5 is no amount because numbers
// count hundredths, and a quantity in text may not have a thousands dot although an amount may. An
// integer column refuses the text "20", and a text column refuses 1.5 but takes a whole number, as
// the barcode further down shows.
TEST_P(MasterData, ValuesAreCoercedToTheirColumnTypeOrRefusedWithNothingStored) {
  const struct {
    std::string table;
    json body;
    std::string detail;
  } refused[] = {
      {"products", {{"sale_price", 12.5}}, "Geçersiz değer: products.sale_price bir tutar olmalı"},
      {"products",
       {{"sale_price", "on iki"}},
       "Geçersiz değer: products.sale_price bir tutar olmalı"},
      {"products", {{"buy_price", true}}, "Geçersiz değer: products.buy_price bir tutar olmalı"},
      {"products",
       {{"min_stock", "1.234,5"}},
       "Geçersiz değer: products.min_stock bir miktar olmalı"},
      {"products", {{"kdv_rate", "20"}}, "Geçersiz değer: products.kdv_rate bir tamsayı olmalı"},
      {"products", {{"kdv_rate", 1.5}}, "Geçersiz değer: products.kdv_rate bir tamsayı olmalı"},
      {"products",
       {{"track_lot", "evet"}},
       "Geçersiz değer: products.track_lot true ya da false olmalı"},
      {"products", {{"active", 2}}, "Geçersiz değer: products.active true ya da false olmalı"},
      {"products",
       {{"brand", json::array({"x"})}},
       "Geçersiz değer: products.brand bir metin olmalı"},
      {"products", {{"brand", 1.5}}, "Geçersiz değer: products.brand bir metin olmalı"},
      {"products", {{"unit", nullptr}}, "Geçersiz değer: products.unit boş olamaz"},
      {"parties",
       {{"name", "Ali"}, {"area_dekar", "12"}},
       "Geçersiz değer: parties.area_dekar bir sayı olmalı"},
      {"parties",
       {{"name", "Ali"}, {"opening_balance", "yüz"}},
       "Geçersiz değer: parties.opening_balance bir tutar olmalı"},
      {"campaigns",
       {{"name", "K"}, {"targets", {{"a", 1}}}},
       "Geçersiz değer: campaigns.targets bir liste olmalı"},
      {"categories", {{"kind", "gida"}}, "Geçersiz değer: categories.name boş olamaz"},
  };
  // Counted before the loop and compared after it, so rows that already exist do not matter.
  const std::int64_t products = count(models::products());
  const std::int64_t parties = count(models::parties());
  for (const auto& c : refused) {
    json body = c.body;
    // The product cases list only the bad field. Name and barcode are filled in here so that
    // nothing but that field can cause the refusal.
    if (c.table == "products") body.update({{"name", "Ürün"}, {"barcode", "1"}});
    const auto reply = api->post("/api/m/" + c.table, body, owner_token);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, json({{"detail", c.detail}, {"code", "hata"}})) << body;
  }
  EXPECT_EQ(count(models::products()), products);
  EXPECT_EQ(count(models::parties()), parties);
  // One refused party had an unreadable opening balance; it must not leave a ledger entry either.
  EXPECT_EQ(count(models::ledger()), 0);

  // The accepted side of the same rules: a whole number becomes barcode text, 20.0 and 1250.0 pass
  // as integers because they have no fraction, 0 becomes false, and null is fine for category_id
  // although it is not for unit.
  const json coerced = save("products", {{"name", "Ürün"},
                                         {"barcode", 8690000000024},
                                         {"kdv_rate", 20.0},
                                         {"track_lot", 0},
                                         {"sale_price", 1250.0},
                                         {"category_id", nullptr}});
  EXPECT_EQ(coerced["barcode"], "8690000000024");
  EXPECT_EQ(coerced["kdv_rate"], 20);
  EXPECT_EQ(coerced["track_lot"], false);
  EXPECT_EQ(coerced["sale_price"], 1250);
  const json party = save("parties", {{"name", "Ali"}, {"area_dekar", 12}});
  // JSON numbers compare by value, so this holds whether the reply writes 12 or 12.0.
  EXPECT_EQ(party["area_dekar"], 12.0);
}

TEST_P(MasterData, LimitAndOffsetAreHeldInRange) {
  // The set-up made 15 categories, sorted by `sort` 0..14.
  const struct {
    std::string query;
    std::size_t rows;
    std::string first;
  } cases[] = {
      {"", 15, "Ekmek / unlu mamul"},
      {"?limit=-1", 0, ""},
      {"?limit=0", 0, ""},
      {"?limit=2", 2, "Ekmek / unlu mamul"},
      {"?limit=2&offset=-5", 2, "Ekmek / unlu mamul"},
      {"?offset=13", 2, "Ev / mutfak gereçleri"},
      {"?limit=9999999&offset=14", 1, "Diğer"},
  };
  // A negative limit gives no rows, a negative offset counts as 0, and an oversized limit just
  // returns what is left: offset 13 leaves 15 - 13 = 2 rows, offset 14 leaves 1.
  for (const auto& c : cases) {
    const auto found = names("/api/m/categories" + c.query);
    EXPECT_EQ(found.size(), c.rows) << c.query;
    // Calling front() on an empty vector is undefined, and the cases without rows have no first
    // name to compare.
    if (!found.empty()) {
      EXPECT_EQ(found.front(), c.first) << c.query;
    }
  }
  // Out-of-range numbers are adjusted, but text that is no number is refused.
  EXPECT_EQ(api->get("/api/m/categories?limit=abc", owner_token).status, 422);
}

TEST_P(MasterData, AListNeverReturnsMoreThanFiveThousandRecords) {
  {
    // One statement instead of 5001 stamped rows keeps the test quick.
    db::Session session = db::SessionLocal();
    // The recursive query counts from 1 to 5001, one more than the cap. Writing 1 = 0 gives the
    // deleted column a false value without a literal that depends on the database.
    session.execute(
        "INSERT INTO expense_categories (name, direction, id, org_id, branch_id, hlc, deleted, "
        "seq, created_at, updated_at) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 5001) SELECT 'Gider ' || i, 'gider', 'g' || i, ?, NULL, '', 1 = 0, 0, "
        "'', '' FROM n",
        {org});
    session.commit();
  }
  // The limit of 6000 is above both the cap and the 5001 rows inserted, so exactly 5000 can only
  // come from the cap.
  const auto list = api->get("/api/m/expense_categories?limit=6000", owner_token);
  EXPECT_EQ(list.body.size(), 5000u);
}

TEST_P(MasterData, ListsSearchFilterAndHideInactiveRecords) {
  // The id is needed twice: for the product filed under this category and for the category_id
  // filter below.
  const std::string snacks = save("categories", {{"name", "Cips"}, {"kind", "gida"}})["id"];
  save("products", {{"name", "Elma"}, {"barcode", "111"}, {"kind", "temel"}});
  save("products", {{"name", "Patates cipsi"}, {"barcode", "222"}, {"category_id", snacks}});
  save("products", {{"name", "Zeytin"}, {"barcode", "333"}, {"brand", "MARMARA"}});
  save("products", {{"name", "Eski"}, {"barcode", "444"}, {"active", false}});
  save("parties", {{"name", "Veli"}, {"village", "Yeşilköy"}, {"tc_no", "12345678901"}});
  save("parties", {{"name", "Toptancı"}, {"kind", "tedarikci"}, {"phone", "0532 111"}});
  const struct {
    std::string path;
    std::vector<std::string> names;
  } cases[] = {
      {"/api/m/products", {"Elma", "Patates cipsi", "Zeytin"}},
      {"/api/m/products?include_inactive=true", {"Elma", "Eski", "Patates cipsi", "Zeytin"}},
      {"/api/m/products?q=CIPS", {"Patates cipsi"}},
      {"/api/m/products?q=222", {"Patates cipsi"}},
      {"/api/m/products?q=marm", {"Zeytin"}},
      {"/api/m/products?q=%25", {}},
      {"/api/m/products?kind=temel", {"Elma"}},
      {"/api/m/products?category_id=" + snacks, {"Patates cipsi"}},
      {"/api/m/parties?q=ye", {"Veli"}},
      {"/api/m/parties?q=678", {"Veli"}},
      {"/api/m/parties?q=0532", {"Toptancı"}},
      {"/api/m/parties?kind=tedarikci", {"Toptancı"}},
      {"/api/m/categories?q=cips", {"Cips"}},
  };
  // Search ignores case and matches parts of several columns: "marm" finds a brand, "222" a
  // barcode, "ye" a village and "678" the middle of a tc_no. An encoded percent sign finds
  // nothing, so it is matched as a plain character and not as a wildcard. The inactive "Eski" was
  // saved last but is listed second when included, which shows the sorting by name.
  for (const auto& c : cases) EXPECT_EQ(names(c.path), c.names) << c.path;
}

TEST_P(MasterData, AnUnknownTableIsRefusedBeforeTheCallerIsLookedUp) {
  // Some of these are real tables that are not served here. "Products" shows that the match is
  // case-sensitive, and the last entry is percent-encoded SQL that must be treated as just another
  // unknown name.
  const std::string tables[] = {
      "users",         "kv",
      "organizations", "Products",
      "price_history", "products%22%3B%20DROP%20TABLE%20products%3B%20--"};
  for (const std::string& table : tables) {
    // The empty token is what proves the order of the checks: with the login checked first, these
    // requests would get 401 instead of 404.
    for (const std::string& token : {owner_token, std::string()}) {
      const json expected = {{"detail", "Not Found"}};
      EXPECT_EQ(api->get("/api/m/" + table, token).body, expected) << table;
      EXPECT_EQ(api->get("/api/m/" + table + "/x", token).status, 404) << table;
      EXPECT_EQ(api->post("/api/m/" + table, {{"name", "x"}}, token).status, 404) << table;
      EXPECT_EQ(api->del("/api/m/" + table + "/x", token).status, 404) << table;
    }
  }
  // Still only the owner, so the post to "users" added nobody.
  EXPECT_EQ(count(models::users()), 1);
  EXPECT_EQ(names("/api/m/categories").size(), 15u);
  // The contrast to the loop above: for a table that is served, a missing login is what gets
  // reported.
  EXPECT_EQ(api->get("/api/m/products").status, 401);
}

TEST_P(MasterData, AMissingRecordIsNotFound) {
  const std::string other = add_row(models::categories(), {{"name", "Yabancı"}});
  {
    // Moves the category to another organization. The commit is needed for the requests below to
    // see the change, as they do not share this session.
    db::Session session = db::SessionLocal();
    session.get(models::categories(), other)->set("org_id", "other-org");
    session.commit();
  }
  // A record of another organization gets the same reply as an id that does not exist, so the
  // reply does not reveal that it is there.
  for (const std::string& id : {std::string("missing"), other}) {
    const json expected = {{"detail", "Kayıt bulunamadı"}, {"code", "bulunamadi"}};
    EXPECT_EQ(api->get("/api/m/categories/" + id, owner_token).body, expected);
    // An unknown id is refused and not used to create a record under an id of the client's choice.
    const auto saved = api->post("/api/m/categories", {{"id", id}, {"name", "x"}}, owner_token);
    EXPECT_EQ(saved.status, 404);
    EXPECT_EQ(saved.body, expected);
    EXPECT_EQ(api->del("/api/m/categories/" + id, owner_token).status, 404);
  }
}

// TEST_P only defines the cases; they need an instantiation like this one to run.
MARKET_BOTH_DATABASES(MasterData);

}  // namespace
}  // namespace market::test
