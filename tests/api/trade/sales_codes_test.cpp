/*
 * Sells a lot-tracked product by scanned codes and checks which lots and serials the sale records,
 * which codes are refused and when a sold serial can be sold again. The fixture stocks two lots
 * and the test codes name them, so the lot taken depends on the scan. Later tests cover the branch
 * rule that demands a scan and requests of the wrong shape.
 */
#include <gtest/gtest.h>

#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::api {
namespace {

using nlohmann::json;
namespace models = db::models;

// A DataMatrix text of the plant-protection product below, in the parenthesised form.
std::string matrix(const std::string& serial, const std::string& lot,
                   const std::string& expiry = "280131") {
  // The GS1 parts are product number, serial, expiry as YYMMDD and lot; 280131 is 31 January 2028,
  // the expiry of the lots received below.
  return "(01)08691234567890(21)" + serial + "(17)" + expiry + "(10)" + lot;
}

class SaleCodes : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // The gtin must equal the number in matrix(), or the codes would not belong to this product.
    drug = product("Herbisit", 40000, {{"gtin", "08691234567890"}});
    // Five units per lot with one shared expiry, so the date favours neither lot.
    receive(*drug, 5000, "L1", "2028-01-31");
    receive(*drug, 5000, "L2", "2028-01-31");
  }

  // Units and codes are separate arguments so that a test can make their counts disagree.
  json scanned(std::int64_t units, std::vector<std::string> codes) {
    return {{"lines", {{{"product_id", drug->id()}, {"qty", units}, {"codes", std::move(codes)}}}}};
  }

  db::RowPtr drug;
};

TEST_P(SaleCodes, SerialNumberedUnitsAreTakenFromTheLotsTheirCodesName) {
  const auto reply = sell(scanned(2, {matrix("S1", "L2"), matrix("S2", "L1")}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json& line = reply.body["lines"][0];
  EXPECT_EQ(line["lot"], "L2,L1");
  EXPECT_EQ(line["serials"], json({"S1", "S2"}));
  EXPECT_EQ(line["codes"], json({matrix("S1", "L2"), matrix("S2", "L1")}));
  const json moves = rows_of(models::stock_moves(), reply.body["id"]);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["lot"], "L2");
  EXPECT_EQ(moves[0]["qty"], -1000);
  // A sale over two lots leaves the movement's serials empty, while the single-unit sale below
  // puts its serial there.
  EXPECT_EQ(moves[0]["serials"], json::array());
  EXPECT_EQ(moves[1]["lot"], "L1");

  const auto single = sell(scanned(1, {matrix("S3", "L2")}));
  ASSERT_EQ(single.status, 200) << single.body;
  EXPECT_EQ(rows_of(models::stock_moves(), single.body["id"])[0]["serials"], json({"S3"}));
}

TEST_P(SaleCodes, ADataMatrixWhoseSerialWasAlreadySoldIsRefused) {
  ASSERT_EQ(sell(scanned(1, {matrix("S1", "L1")})).status, 200);
  expect_refusal(sell(scanned(1, {matrix("S1", "L1")})), 400,
                 "Herbisit: bu karekod daha önce satılmış (seri S1)", "barkod");
  // S2 was never sold, so this refusal comes from the repeat inside the request; the next one
  // repeats S3 across two lines.
  expect_refusal(sell(scanned(2, {matrix("S2", "L1"), matrix("S2", "L1")})), 400,
                 "Herbisit: aynı karekod iki kez okutulmuş (seri S2)", "barkod");
  expect_refusal(sell({{"lines",
                        {scanned(1, {matrix("S3", "L1")})["lines"][0],
                         scanned(1, {matrix("S3", "L1")})["lines"][0]}}}),
                 400, "Herbisit: aynı karekod iki kez okutulmuş (seri S3)", "barkod");
  EXPECT_EQ(count(models::documents()), 1);
}

TEST_P(SaleCodes, ASerialSoldOnACancelledSaleOrTakenBackMaySellAgain) {
  const auto first = sell(scanned(1, {matrix("S1", "L1")}));
  ASSERT_EQ(first.status, 200);
  {
    // The status is changed directly in the database and committed, so the next sale request sees
    // the first sale of S1 as cancelled.
    db::Session session = db::SessionLocal();
    session.get(models::documents(), first.body["id"].get<std::string>())->set("status", "iptal");
    session.commit();
  }
  const auto again = sell(scanned(1, {matrix("S1", "L1")}));
  ASSERT_EQ(again.status, 200) << again.body;
  add(models::documents(), {{"doc_type", "satis_iade"},
                            {"date", "2026-11-08T11:00:00"},
                            {"ref_doc_id", again.body["id"]},
                            {"id", "return-1"}});
  // The return names the second sale through ref_doc_id, and S1 on its line is what frees the
  // serial.
  add(models::doc_lines(), {{"doc_id", "return-1"},
                            {"product_id", drug->id()},
                            {"name", "Herbisit"},
                            {"qty", 1000},
                            {"serials", {"S1"}}});
  EXPECT_EQ(sell(scanned(1, {matrix("S1", "L1")})).status, 200);
}

TEST_P(SaleCodes, ScanningRulesOfTheBranch) {
  // Scanning becomes compulsory, and negative stock is allowed because the cheese is never
  // received.
  set_branch_settings({{"satis_barkod_zorunlu", true}, {"eksi_stok", true}});
  const db::RowPtr cheese =
      product("Peynir", 20000, {{"scale_item", true}, {"plu", "00042"}, {"track_lot", false}});
  expect_refusal(sell({{"lines", {{{"product_id", cheese->id()}, {"qty", "1,25"}}}}}), 400,
                 "Peynir: barkodu / karekodu okutulmadı. Ürünü okuyucuyla okutun.", "barkod");
  // The scanned code contains the cheese's plu 00042; 1,25 at 20000 costs 25000.
  const auto weighed = sell(
      {{"lines", {{{"product_id", cheese->id()}, {"qty", "1,25"}, {"codes", {"2700042012501"}}}}}});
  ASSERT_EQ(weighed.status, 200) << weighed.body;
  EXPECT_EQ(weighed.body["lines"][0]["total"], 25000);
  expect_refusal(sell(scanned(1, {"2700042012501"})), 400,
                 "Herbisit: okutulan kod bu ürüne ait değil (2700042012501)", "barkod");
  expect_refusal(sell(scanned(2, {matrix("S1", "L1")})), 400,
                 "Herbisit: miktar 2, okutulan karekod 1. Her birim için karekod okutulmalı.",
                 "barkod");
}

TEST_P(SaleCodes, ARequestOfTheWrongShapeIsAValidationFailure) {
  // Each loc is the path to the bad field, with array positions as numbers. The cases with an
  // empty basket show that shape is checked before the sale's own rules, since an empty basket
  // alone is refused with 400.
  const struct {
    json body;
    json loc;
  } cases[] = {
      {{{"lines", "hepsi"}}, {"body", "lines"}},
      {{{"lines", {{{"qty", 1}}}}}, {"body", "lines", 0, "product_id"}},
      {{{"lines", {{{"product_id", drug->id()}}}}}, {"body", "lines", 0, "qty"}},
      {{{"lines", {{{"product_id", drug->id()}, {"qty", 1}, {"codes", {1}}}}}},
       {"body", "lines", 0, "codes", 0}},
      {{{"lines", json::array()}, {"no_campaign", "evet"}}, {"body", "no_campaign"}},
      {{{"lines", json::array()}, {"installments", 1.5}}, {"body", "installments"}},
      {{{"lines", json::array()}, {"installments", "99999999999999999999"}},
       {"body", "installments"}},
      {{{"lines", json::array()}, {"payments", {{{"method", 1}}}}},
       {"body", "payments", 0, "method"}},
  };
  for (const auto& c : cases) {
    const auto reply = sell(c.body);
    EXPECT_EQ(reply.status, 422) << c.body;
    ASSERT_TRUE(reply.body["detail"].is_array()) << reply.body;
    EXPECT_EQ(reply.body["detail"][0]["loc"], c.loc) << c.body;
  }
  // A quantity that is no number passes validation and refuses the sale when it is read.
  expect_refusal(sell({{"lines", {{{"product_id", drug->id()}, {"qty", "bir"}}}}}), 400,
                 "Herbisit: miktar geçerli bir sayı değil", "hata");
  EXPECT_EQ(count(models::documents()), 0);
}

MARKET_BOTH_DATABASES(SaleCodes);

}  // namespace
}  // namespace market::api
