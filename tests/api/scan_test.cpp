/*
 * Drives `/api/scan` over HTTP against a small stock of goods and checks both halves of the
 * answer: the matched product and the `info` decoded from the raw code. The fixture writes
 * products and stock moves straight to the database and keeps the ids of one warehouse and one
 * product, which the tests compare against or alter. Codes go through `scan`, which signs in as
 * the owner unless given another token. Scale labels are built by `label`, so their check digits
 * are right by construction. The suite is instantiated for both database backends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "market/core/codes/identity_numbers.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/master/data_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// A scale label: the digits before the check digit, completed with it.
std::string label(const std::string& first_twelve) {
  // Twelve digits go in and thirteen come out. For "270004201250" these are the prefix 27, the PLU
  // 00042 and the value 01250, followed by the computed check digit.
  return first_twelve + core::codes::ean13_check(first_twelve);
}

// The shop's goods: a packaged product with three lots in the shop's warehouse (and stock
// elsewhere that must not show), a GS1 product stored under its 13-digit EAN, one stored
// under its GTIN, one found by the shop's own code, and a scale product sold by the kilo.
class Scan : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so it has to be
    // looked for here before rows are added.
    if (HasFatalFailure()) return;
    // Must run before the other branch's warehouse is added below, because the lookup could
    // otherwise return that one.
    warehouse = shop_warehouse();
    tea = add_row(models::products(), {{"name", "Çay 1 kg"},
                                       {"barcode", "8690000000017"},
                                       {"sale_price", 12000},
                                       {"buy_price", 9000},
                                       {"fx_code", "USD"},
                                       {"fx_buy_price", 300}});
    // The signed moves add up per lot: L1 is 3000 - 500 = 2500, L2 is 2000 and the goods without a
    // lot are 1000, which makes 5500 in this warehouse.
    move(tea, warehouse, 3000, "L1", "2027-01-01");
    move(tea, warehouse, 2000, "L2", "2026-06-01");
    move(tea, warehouse, 1000, "", "");
    move(tea, warehouse, -500, "L1", "2027-01-01");
    const std::string elsewhere =
        add_row(models::warehouses(), {{"name", "Öbür şube deposu"}, {"branch_id", "other"}});
    // L9 expires before the other lots, so if this warehouse were counted it would change the
    // total and also add a lot to the list.
    move(tea, elsewhere, 7000, "L9", "2026-01-01");
    // Saved by another branch and stored under 13 digits, so it serves the GTIN case that has to
    // cross both differences.
    add_row(models::products(), {{"name", "Zirai ilaç"},
                                 {"barcode", "8690000000024"},
                                 {"branch_id", "other"},
                                 {"track_lot", true}});
    add_row(models::products(), {{"name", "Tohum"}, {"gtin", "08690000000031"}});
    add_row(models::products(), {{"name", "Kendi ürünümüz"}, {"code", "KOD-7"}});
    add_row(models::products(), {{"name", "Peynir"},
                                 {"unit", "kg"},
                                 {"scale_item", true},
                                 {"plu", "42"},
                                 {"sale_price", 2500}});
    // Its barcode is scanned later to show that a deleted product is not found.
    add_row(models::products(),
            {{"name", "Eski çay"}, {"barcode", "8690000000048"}, {"deleted", true}});
  }

  // Filters by business only and takes the first row without an order, so the answer is definite
  // only while the business has a single warehouse.
  std::string shop_warehouse() {
    db::Session session = db::SessionLocal();
    return session.query(models::warehouses()).where("org_id", org).first()->id();
  }

  // Writes the stock row directly, without a purchase or sale behind it. `qty` is in thousandths
  // and signed, so a negative value takes goods out; an empty `lot` and `skt` stand for goods
  // without a lot.
  void move(const std::string& product, const std::string& in, std::int64_t qty,
            const std::string& lot, const std::string& skt) {
    add_row(models::stock_moves(), {{"product_id", product},
                                    {"warehouse_id", in},
                                    {"qty", qty},
                                    {"kind", "alis"},
                                    {"lot", lot},
                                    {"skt", skt},
                                    {"date", "2026-03-01T10:00:00"}});
  }

  // An empty token means the owner, so a call without a session cannot be made through this helper
  // and has to use `api` directly.
  ApiReply scan(const std::string& code, const std::string& token = "") {
    httplib::Params params{{"code", code}};
    // The parameters are percent-encoded here, which lets control characters, line ends, brackets
    // and `|` in a code reach the server unchanged.
    return api->get(httplib::append_query_params("/api/scan", params),
                    token.empty() ? owner_token : token);
  }

  // Saves through the API as the owner rather than writing the branch row. The helper returns void
  // because ASSERT_EQ needs that.
  void set_scale_settings(const json& terazi) {
    const auto saved = api->post("/api/branch", {{"settings", {{"terazi", terazi}}}}, owner_token);
    ASSERT_EQ(saved.status, 200) << saved.body;
  }

  std::string warehouse, tea;
};

TEST_P(Scan, ABarcodeFindsTheProductWithItsStockAndLotsInTheShopsWarehouse) {
  const auto reply = scan("8690000000017");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["found"], true);
  const json& product = reply.body["product"];
  EXPECT_EQ(product["id"], tea);
  EXPECT_EQ(product["name"], "Çay 1 kg");
  EXPECT_EQ(product["sale_price"], 12000);
  EXPECT_EQ(product["hlc"].is_string(), true) << "every column of the product is there";
  EXPECT_EQ(product["stock"], 5500) << "the other branch's warehouse does not count";
  // The lots come earliest expiry first, with the undated goods last, and L1 is one entry that
  // nets its two moves. JSON arrays compare in order, so a change of sorting fails here.
  EXPECT_EQ(product["lots"], json::parse(R"([
    {"lot": "L2", "skt": "2026-06-01", "qty": 2000},
    {"lot": "L1", "skt": "2027-01-01", "qty": 2500},
    {"lot": "", "skt": "", "qty": 1000}])"));
  EXPECT_EQ(reply.body["info"], json::parse(R"({"raw": "8690000000017", "is_gs1": false,
                                                "barcode": "8690000000017"})"));
}

// Each case names its product by text, so a match on the wrong row fails as clearly as no match.
// The first cases cover surrounding blanks, a scanner's `]C1` prefix and the shop's own code; the
// GS1 ones vary only in how the fields are separated.
TEST_P(Scan, EveryKindOfScanFindsItsProduct) {
  struct Case {
    std::string code;
    std::string product;
  };
  // The literal is split after `\x1d` because a hex escape takes every hex digit that follows;
  // joined to "1727" it would no longer be the one separator character.
  const Case cases[] = {
      {"  8690000000017\r\n", "Çay 1 kg"},
      {"]C18690000000017", "Çay 1 kg"},
      {"KOD-7", "Kendi ürünümüz"},
      // A GTIN with a leading 0 finds the product stored under its 13-digit EAN, even one
      // saved by another branch.
      {"0108690000000024", "Zirai ilaç"},
      {"]d2010869000000003121ABC123\x1d"
       "1727123110LOT42",
       "Tohum"},
      {"010869000000003121ABC1231727123110LOT42", "Tohum"},
      {"010869000000003121ABC123<GS>17271231<GS>10LOT42", "Tohum"},
      {"010869000000003121ABC123|17271231|10LOT42", "Tohum"},
      {"(01)08690000000031(21)ABC123(17)271231(10)LOT42", "Tohum"},
  };
  for (const Case& c : cases) {
    const auto reply = scan(c.code);
    ASSERT_EQ(reply.status, 200) << c.code << " -> " << reply.body;
    EXPECT_EQ(reply.body["found"], true) << c.code;
    EXPECT_EQ(reply.body["product"]["name"], c.product) << c.code;
  }
}

// The shapes carry the same fields: 01 the GTIN, 21 the serial, 17 the expiry and 10 the lot. In
// the second shape nothing marks the end of the serial, so ABC123 has to be told apart from the
// 17271231 that follows it.
TEST_P(Scan, AGs1ScanCarriesItsSerialLotAndExpiryInEveryShape) {
  for (const std::string code : {"]d2010869000000003121ABC123\x1d"
                                 "1727123110LOT42",
                                 "010869000000003121ABC1231727123110LOT42",
                                 "010869000000003121ABC123<GS>17271231<GS>10LOT42",
                                 "(01)08690000000031(21)ABC123(17)271231(10)LOT42"}) {
    const json info = scan(code).body["info"];
    EXPECT_EQ(info["is_gs1"], true) << code;
    EXPECT_EQ(info["gtin"], "08690000000031") << code;
    // The leading 0 of the GTIN is dropped: 08690000000031 becomes 8690000000031.
    EXPECT_EQ(info["ean13"], "8690000000031") << code;
    EXPECT_EQ(info["serial"], "ABC123") << code;
    EXPECT_EQ(info["lot"], "LOT42") << code;
    // The six digits are year, month and day, so 271231 reads as 2027-12-31.
    EXPECT_EQ(info["skt"], "2027-12-31") << code;
    // `info` is const, so `[]` may only be used on a key that exists: `uretim` has to be present
    // with null. A key that should be absent is tested with `contains`, as on the next line.
    EXPECT_TRUE(info["uretim"].is_null()) << code;
    EXPECT_FALSE(info.contains("scale")) << code;
  }
}

// No scale settings are saved here, so this also fixes the defaults: prefix 27 is accepted and the
// value is a weight. PLU 00042 matches the stored "42", and 01250 becomes 1250 thousandths, or
// 1.25 kg.
TEST_P(Scan, AWeightLabelFindsTheScaleProductByItsPluWithoutLeadingZeros) {
  const std::string code = label("270004201250");
  const auto reply = scan(code);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body["found"], true);
  EXPECT_EQ(reply.body["product"]["name"], "Peynir");
  EXPECT_EQ(reply.body["info"]["is_gs1"], false);
  EXPECT_EQ(reply.body["info"]["scale"],
            json({{"plu", "00042"}, {"plu_int", 42}, {"raw", code}, {"qty", 1250}}));
}

// The quantity is amount * 1000 / price per kilogram, so 1250 kuruş at 2500 gives 500. Zeytin is
// stored with PLU "0007" and scanned as 00007, so zeros in the stored PLU do not matter either.
TEST_P(Scan, AnAmountLabelBuysTheQuantityItsPriceSaysRoundedHalfToEven) {
  set_scale_settings({{"mode", "tutar"}, {"prefixes", "28"}});
  add_row(models::products(),
          {{"name", "Zeytin"}, {"scale_item", true}, {"plu", "0007"}, {"sale_price", 2000}});
  add_row(models::products(),
          {{"name", "Kuruyemiş"}, {"scale_item", true}, {"plu", "8"}, {"sale_price", 0}});
  struct Case {
    std::string plu_and_value;  // the label's PLU and its kuruş
    std::string product;
    std::optional<std::int64_t> qty;  // thousandths; none without a price
  };
  const Case cases[] = {
      // Peynir at 2500 kuruş per kilogram: 1250 kuruş buy exactly 500 g; 1, 3 and 99999
      // kuruş buy 0.4, 1.2 and 39999.6 g.
      {"0004201250", "Peynir", 500},
      {"0004200001", "Peynir", 0},
      {"0004200003", "Peynir", 1},
      {"0004299999", "Peynir", 40000},
      // Zeytin at 2000: 1, 3 and 5 kuruş buy 0.5, 1.5 and 2.5 g, ties going to the even gram.
      {"0000700001", "Zeytin", 0},
      {"0000700003", "Zeytin", 2},
      {"0000700005", "Zeytin", 2},
      {"0000801000", "Kuruyemiş", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string code = label("28" + c.plu_and_value);
    const auto reply = scan(code);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["product"]["name"], c.product) << code;
    const json& scale = reply.body["info"]["scale"];
    // The first five characters are the PLU and the rest is the amount: "0004201250" leaves
    // "01250", which is 1250.
    EXPECT_EQ(scale["amount"], std::stoll(c.plu_and_value.substr(5))) << code;
    if (c.qty) {
      EXPECT_EQ(scale["qty"], *c.qty) << code;
    } else {
      // With a price of 0 there is nothing to divide by: the product is still found and the amount
      // reported, but the `qty` key is left out.
      EXPECT_FALSE(scale.contains("qty")) << code;
    }
  }
  EXPECT_EQ(scan(label("270004201250")).body["found"], false)
      << "the branch's prefixes replace the defaults";
}

// The cost columns stay in the cashier's answer as null instead of disappearing, while the sale
// price is shown to both.
TEST_P(Scan, CostsAreHiddenFromACashierAndShownToTheOwner) {
  const std::string cashier = token_for(add_user("Kasiyer", "cashier"));
  const json seen_by_cashier = scan("8690000000017", cashier).body["product"];
  EXPECT_TRUE(seen_by_cashier["buy_price"].is_null());
  EXPECT_TRUE(seen_by_cashier["fx_buy_price"].is_null());
  EXPECT_EQ(seen_by_cashier["sale_price"], 12000);
  const json seen_by_owner = scan("8690000000017").body["product"];
  EXPECT_EQ(seen_by_owner["buy_price"], 9000);
  EXPECT_EQ(seen_by_owner["fx_buy_price"], 300);
}

// The whole body is compared, so an extra key fails as well as a missing one. In the GS1 case the
// GTIN starts with 1, so `ean13` keeps its 14 digits, and day 00 in 270100 means the last day of
// the month, 2027-01-31.
TEST_P(Scan, ACodeThatMatchesNothingIsNotFoundButStillDecoded) {
  struct Case {
    std::string code;
    json info;
  };
  const Case cases[] = {
      {"123", {{"raw", "123"}, {"is_gs1", false}, {"barcode", "123"}}},
      {"", {{"raw", ""}, {"is_gs1", false}, {"barcode", ""}}},
      {"8690000000048",
       {{"raw", "8690000000048"}, {"is_gs1", false}, {"barcode", "8690000000048"}}},
      {"(01)18690000000099(21)S1(17)270100",
       {{"raw", "(01)18690000000099(21)S1(17)270100"},
        {"is_gs1", true},
        {"gtin", "18690000000099"},
        {"ean13", "18690000000099"},
        {"serial", "S1"},
        {"lot", nullptr},
        {"skt", "2027-01-31"},
        {"uretim", nullptr}}},
      // A valid label with an unknown PLU is no scale match; no `scale` is reported.
      {label("270009901250"),
       {{"raw", label("270009901250")}, {"is_gs1", false}, {"barcode", label("270009901250")}}},
  };
  for (const Case& c : cases) {
    const auto reply = scan(c.code);
    ASSERT_EQ(reply.status, 200) << c.code << " -> " << reply.body;
    EXPECT_EQ(reply.body, json({{"found", false}, {"info", c.info}})) << c.code;
  }
}

// A missing `code` parameter is refused with 422, unlike an empty one, which the test above
// expects to be answered as not found.
TEST_P(Scan, RefusesCallersWithoutASessionAndRequestsWithoutACode) {
  EXPECT_EQ(api->get("/api/scan?code=8690000000017").status, 401);
  EXPECT_EQ(api->get("/api/scan", owner_token).status, 422);
}

TEST_P(Scan, AFoundProductInAShopWithoutAWarehouseIsAnError) {
  {
    // The change is committed and the session closed before the scan, so that the request sees the
    // warehouse as deleted.
    db::Session session = db::SessionLocal();
    session.get(models::warehouses(), warehouse)->set("deleted", true);
    session.commit();
  }
  const auto found = scan("8690000000017");
  EXPECT_EQ(found.status, 400);
  EXPECT_EQ(found.body,
            json({{"detail", "Depo tanımlı değil (Ayarlar → Depolar)"}, {"code", "hata"}}));
  EXPECT_EQ(scan("123").body["found"], false) << "not finding needs no warehouse";
}

MARKET_BOTH_DATABASES(Scan);

}  // namespace
}  // namespace market::test
