/*
 * Checks who may read the reports and what shape the answers take. Three kinds of user ask for the
 * same data: the owner, a cashier who may not view reports, and a viewer who may view them but not
 * see purchase costs. The tests cover the catalogue, the order in which a request is refused, the
 * layout shared by the reports, and the cost fields that turn null for the viewer.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/api/reports/report_shop.hpp"

namespace market::api {
namespace {

using nlohmann::json;

class ReportAccess : public test::ReportShop {};

TEST_P(ReportAccess, TheCatalogueListsTheSixteenReportsInOrderToAnySignedInUser) {
  const auto reply = api->get("/api/reports", cashier);
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Comparing whole arrays fixes the order as well as the text. These titles are the short ones: a
  // report's own title may differ, for instance by carrying its date range.
  EXPECT_EQ(reply.body, json::parse(R"j([
    {"key":"satis_ozet","title":"Günlük satış özeti"},
    {"key":"urun_satis","title":"Ürün bazında satış ve kâr"},
    {"key":"musteri_satis","title":"Müşteri bazında satış"},
    {"key":"stok","title":"Stok durumu ve değeri"},
    {"key":"kritik_stok","title":"Kritik stok"},
    {"key":"skt","title":"Son kullanma tarihi takibi"},
    {"key":"yavas","title":"Yavaş satan / ölü stok"},
    {"key":"siparis_onerisi","title":"Sipariş önerisi"},
    {"key":"abc","title":"ABC analizi"},
    {"key":"iptal","title":"İptal ve iadeler"},
    {"key":"alacak","title":"Alacaklar ve yaşlandırma"},
    {"key":"borc","title":"Tedarikçi borçları"},
    {"key":"vade","title":"Vade takvimi"},
    {"key":"kasa","title":"Kasa / banka hareketleri"},
    {"key":"kdv","title":"KDV özeti"},
    {"key":"kar_zarar","title":"Kâr / zarar"}])j"));
  EXPECT_EQ(api->get("/api/reports").status, 401);
}

TEST_P(ReportAccess, TheKeyIsLookedUpFirstThenThePermissionThenTheNumbers) {
  struct Case {
    const char* path;
    std::string token;
    int status;
    json body;  // null: only the status counts
  };
  const json unknown = {{"detail", "Rapor bulunamadı"}, {"code", "bulunamadi"}};
  const json refused = {{"detail", "Bu işlem için yetkiniz yok: Raporları görme"},
                        {"code", "yetki"}};
  // Requests with two faults show which check comes first. An unknown key with days=abc is a 404
  // even for the owner, and a known key with days=abc is a 403 for the cashier, so the number is
  // parsed only after both checks. Keys are case-sensitive, and a fraction, a trailing letter, an
  // empty value or a number too large for an integer is a 422.
  const Case cases[] = {
      {"/api/reports/yok", cashier, 404, unknown},
      {"/api/reports/yok?days=abc", owner, 404, unknown},
      {"/api/reports/SATIS_OZET", owner, 404, unknown},
      {"/api/reports/satis_ozet", cashier, 403, refused},
      {"/api/reports/stok?days=abc", cashier, 403, refused},
      {"/api/reports/skt?days=abc", owner, 422, nullptr},
      {"/api/reports/skt?days=1.5", owner, 422, nullptr},
      {"/api/reports/siparis_onerisi?lead=7g", owner, 422, nullptr},
      {"/api/reports/siparis_onerisi?cover=", owner, 422, nullptr},
      {"/api/reports/skt?days=99999999999999999999", owner, 422, nullptr},
      {"/api/reports/satis_ozet", viewer, 200, nullptr},
      {"/api/reports/satis_ozet?date_from=9%27%20OR%20%271%27%3D%271", owner, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = api->get(c.path, c.token);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (!c.body.is_null()) {
      EXPECT_EQ(reply.body, c.body);
    }
  }
  // A quoted filter is a value like any other: nothing is dated after it.
  EXPECT_EQ(result("satis_ozet", "?date_from=9%27%20OR%20%271%27%3D%271")["rows"], json::array());
}

TEST_P(ReportAccess, EveryReportAnswersInTheOneShapeWithEachColumnInEachRow) {
  const std::set<std::string> types = {"money", "qty", "text", "date", "number"};
  for (const json& entry : api->get("/api/reports", owner).body) {
    const std::string key = entry["key"];
    SCOPED_TRACE(key);
    const json report = result(key);
    ASSERT_TRUE(report["title"].is_string());
    ASSERT_TRUE(report["columns"].is_array());
    EXPECT_TRUE(report["totals"].is_object());
    for (const json& column : report["columns"]) {
      EXPECT_TRUE(types.contains(column["type"].get<std::string>())) << column;
      // A null value passes here, but a missing key does not: a row has to carry every column even
      // when it has nothing to show.
      for (const json& row : report["rows"]) EXPECT_TRUE(row.contains(column["key"])) << row;
      if (column["type"] == "money" || column["type"] == "qty") {
        for (const json& row : report["rows"]) {
          // This holds only for a user who may see costs, because withheld money fields are null
          // and not integers.
          EXPECT_TRUE(row[column["key"].get<std::string>()].is_number_integer()) << row;
        }
      }
    }
    for (const auto& [total, value] : report["totals"].items()) {
      EXPECT_TRUE(value.is_number_integer()) << total;
    }
  }
}

TEST_P(ReportAccess, CostsArePurchaseSecretsWithheldFromAUserWhoMayNotSeeThem) {
  struct Case {
    const char* key;
    std::vector<const char*> fields;  // null in every row and in the totals that carry them
    const char* kept;                 // a field that stays
  };
  // Profit and margin are withheld along with cost, since either one together with the sales total
  // would give the cost away.
  const Case cases[] = {
      {"urun_satis", {"cost", "profit", "margin"}, "total"},
      {"abc", {"cost", "profit", "margin"}, "share"},
      {"stok", {"buy_value"}, "sale_value"},
      {"kritik_stok", {"buy_value"}, "sale_value"},
      {"yavas", {"buy_value"}, "qty"},
      {"siparis_onerisi", {"cost", "buy_price"}, "suggest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const json seen = result(c.key);
    const auto hidden = api->get(std::string("/api/reports/") + c.key, viewer);
    ASSERT_EQ(hidden.status, 200) << hidden.body;
    ASSERT_EQ(hidden.body["rows"].size(), seen["rows"].size());
    // An empty report would skip the loop below and let the case pass without checking a single
    // field.
    ASSERT_FALSE(seen["rows"].empty());
    for (std::size_t i = 0; i < seen["rows"].size(); ++i) {
      // Rows are paired by position, so both users must get them in the same order; a withheld
      // cost may not change the sorting.
      const json& row = hidden.body["rows"][i];
      for (const char* field : c.fields) {
        // The owner's value has to be present first, otherwise a field that is null for everybody
        // would look properly withheld.
        EXPECT_FALSE(seen["rows"][i][field].is_null()) << field;
        EXPECT_TRUE(row[field].is_null()) << field << " " << row;
      }
      EXPECT_EQ(row[c.kept], seen["rows"][i][c.kept]);
    }
    for (const char* field : c.fields) {
      // Not every field is totalled. The owner's totals decide which ones are compared.
      if (!seen["totals"].contains(field)) continue;
      EXPECT_FALSE(seen["totals"][field].is_null()) << field;
      EXPECT_TRUE(hidden.body["totals"][field].is_null()) << field;
    }
  }
  const auto profit = api->get("/api/reports/kar_zarar", viewer);
  ASSERT_EQ(profit.status, 200) << profit.body;
  // Gross and net profit have to go as well as the cost itself: from a net of 20390 the viewer
  // could undo the listed 2000, -500 and -3000 to reach 21890, and 69890 - 21890 is the cost of
  // 48000.
  EXPECT_EQ(profit.body["rows"], json::parse(R"j([
    {"item":"Net satışlar (KDV hariç)","amount":69890},
    {"item":"Satılan malın maliyeti","amount":null},
    {"item":"BRÜT KÂR","amount":null},
    {"item":"Diğer gelir: Faiz","amount":2000},
    {"item":"Gider: Diğer","amount":-500},
    {"item":"Gider: Kira","amount":-3000},
    {"item":"NET KÂR / ZARAR","amount":null}])j"));
}

}  // namespace

MARKET_BOTH_DATABASES(ReportAccess);

}  // namespace market::api
