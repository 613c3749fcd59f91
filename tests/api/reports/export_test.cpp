/*
 * Compares the workbook form of reports with the JSON form of the same data. The fixture sells 1.5
 * units on credit to a customer whose name looks like a formula; the tests fetch a report both
 * ways through one helper, then match title, headings, row count, number formats and withheld
 * costs. In the sheets read here the title stands in row 1, the headings in row 3 and the data
 * from row 4 on.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/db/models/transactions.hpp"
#include "tests/api/trade/till_fixture.hpp"
#include "tests/support/workbook_reader.hpp"

namespace market::api {
namespace {

using nlohmann::json;
using test::workbook_cell;

constexpr const char* XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr const char* FORMULA_NAME = "=HYPERLINK(\"http://127.0.0.1:9/\",\"Ödendi\")";

class ReportExport : public test::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    // Money is stored in hundredths of a lira and quantity in thousandths of a unit, so 12500 is
    // 125 lira and a minimum of 50000 is 50 units. Stock stays below that minimum, which gives
    // kritik_stok a row to export.
    goods = product("Gübre", 12500, {{"buy_price", 8000}, {"min_stock", 50000}});
    receive(*goods, 10000, "L1", "2026-12-01");
    trickster = party(FORMULA_NAME, {{"credit_limit", 10000000}});
    // 1.5 units at 12500 make 18750, all of it put on the customer's account. Of the 10 units
    // received 8.5 remain.
    const auto sale = sell({{"lines", {{{"product_id", goods->id()}, {"qty", "1,5"}}}},
                            {"party_id", trickster->id()},
                            {"payments", {{{"method", "veresiye"}, {"amount", 18750}}}}});
    ASSERT_EQ(sale.status, 200) << sale.body;
  }

  // The raw reply of an export, for its headers and bytes.
  httplib::Result download(const std::string& path, const std::string& token) {
    return server->client()->Get(path, {{"Authorization", "Bearer " + token}});
  }

  // Both the report as JSON and its workbook as the reader sees it.
  std::pair<json, json> report_and_workbook(const std::string& key, const std::string& token) {
    const auto report = api->get("/api/reports/" + key, token);
    // The checks here are EXPECT because gtest's ASSERT macros can only return from a void
    // function, and this one returns a pair.
    EXPECT_EQ(report.status, 200) << key << " " << report.body;
    const auto file = download("/api/reports/" + key + "/xlsx", token);
    EXPECT_TRUE(file) << key;
    // Without a reply there is nothing to parse, so the book comes back null. Callers assert that
    // it is not null before they index it.
    if (!file) return {report.body, nullptr};
    EXPECT_EQ(file->status, 200) << key << " " << file->body;
    EXPECT_EQ(file->get_header_value("Content-Type"), XLSX) << key;
    EXPECT_EQ(file->get_header_value("Content-Disposition"),
              "attachment; filename=\"" + key + ".xlsx\"");
    return {report.body, test::read_workbook(file->body)};
  }

  db::RowPtr goods, trickster;
};

TEST_P(ReportExport, EveryRowOfTheReportBecomesASheetRowAndOnlyTotalsMakeATotalsRow) {
  struct Case {
    const char* key;
    bool totals;
  };
  for (const Case& c : {Case{"musteri_satis", true}, Case{"stok", true}, Case{"kritik_stok", true},
                        Case{"skt", false}, Case{"kar_zarar", false}}) {
    const auto [report, book] = report_and_workbook(c.key, owner);
    ASSERT_FALSE(book.is_null()) << c.key;
    EXPECT_EQ(book["sheets"], json({"Rapor"})) << c.key;
    EXPECT_EQ(workbook_cell(book, 1, 1)["value"], report["title"]) << c.key;
    const int rows = static_cast<int>(report["rows"].size());
    ASSERT_GT(rows, 0) << c.key;
    for (std::size_t col = 0; col < report["columns"].size(); ++col) {
      EXPECT_EQ(workbook_cell(book, 3, static_cast<int>(col) + 1)["value"],
                report["columns"][col]["label"])
          << c.key;
    }
    // Data fills rows 4 to 3 + rows, so 4 + rows is the first row after it. Two report rows would
    // put the totals in row 6.
    const json after_rows = workbook_cell(book, 4 + rows, 1);
    if (c.totals) {
      EXPECT_EQ(after_rows["value"], "TOPLAM") << c.key;
      EXPECT_TRUE(after_rows["bold"]) << c.key;
    } else {
      EXPECT_TRUE(after_rows.is_null()) << c.key << " " << after_rows;
    }
  }
}

TEST_P(ReportExport, MoneyIsInLiraQuantitiesInUnitsAndAFormulaLookingNameStaysText) {
  const auto [report, book] = report_and_workbook("musteri_satis", owner);
  ASSERT_FALSE(book.is_null());
  const json name = workbook_cell(book, 4, 1);
  EXPECT_EQ(name["value"], FORMULA_NAME);
  EXPECT_EQ(name["type"], "s") << "written as text, never as a formula";
  const json total = workbook_cell(book, 4, 3);
  EXPECT_DOUBLE_EQ(total["value"].get<double>(), 187.5);
  EXPECT_EQ(total["number_format"], "#,##0.00 \"₺\"");

  const auto [stock, stock_book] = report_and_workbook("stok", owner);
  ASSERT_FALSE(stock_book.is_null());
  ASSERT_EQ(stock["columns"][3]["key"], "qty");
  // 8500 thousandths become 8.5 and, two columns on, the minimum of 50000 becomes 50.
  EXPECT_DOUBLE_EQ(workbook_cell(stock_book, 4, 4)["value"].get<double>(), 8.5);
  EXPECT_DOUBLE_EQ(workbook_cell(stock_book, 4, 6)["value"].get<double>(), 50);
  EXPECT_EQ(workbook_cell(stock_book, 4, 4)["number_format"], "General");
}

TEST_P(ReportExport, CostsHiddenFromTheUserStayEmptyCells) {
  const std::string clerk = sign_in("Ece", "cashier", {"reports.view"});
  for (const auto& [token, shown] : {std::pair{owner, true}, std::pair{clerk, false}}) {
    const auto [report, book] = report_and_workbook("urun_satis", token);
    ASSERT_FALSE(book.is_null());
    int cost_col = 0;
    for (std::size_t col = 0; col < report["columns"].size(); ++col) {
      if (report["columns"][col]["key"] == "cost") cost_col = static_cast<int>(col) + 1;
    }
    ASSERT_GT(cost_col, 0);
    const json cost = workbook_cell(book, 4, cost_col);
    if (shown) {
      // 1.5 units bought at 80 lira each cost 120.
      EXPECT_DOUBLE_EQ(cost["value"].get<double>(), 120);
    } else {
      // The null test must come first: indexing a const null json throws, so a cell that is absent
      // altogether would otherwise end the test with an exception.
      EXPECT_TRUE(cost.is_null() || cost["value"].is_null()) << cost;
    }
  }
}

TEST_P(ReportExport, TheExportRefusesWhatTheReportRefuses) {
  expect_refusal(api->get("/api/reports/yok/xlsx", owner), 404, "Rapor bulunamadı", "bulunamadi");
  expect_refusal(api->get("/api/reports/stok/xlsx", cashier), 403,
                 "Bu işlem için yetkiniz yok: Raporları görme", "yetki");
  EXPECT_EQ(api->get("/api/reports/skt/xlsx?days=yarın", owner).status, 422);
}

MARKET_BOTH_DATABASES(ReportExport);

}  // namespace
}  // namespace market::api
