/*
 * Builds a small report, turns it into workbook bytes with spreadsheet_bytes and reads those bytes
 * back as JSON, so the checks see what a spreadsheet program would load. The first test walks the
 * sheet cell by cell with values, types and formats, and the second looks at the totals row alone.
 * The last one points the temporary folder at an empty directory to see that nothing is left there
 * after success or failure.
 */
#include "market/services/reports/spreadsheet.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.hpp"
#include "tests/support/workbook_reader.hpp"

namespace market::services {
namespace {

using nlohmann::json;
using test::workbook_cell;

constexpr const char* LIRA_FORMAT = "#,##0.00 \"₺\"";

// The rows carry the awkward inputs: names that look like formulas, a null cost, a cost key left
// out of the second row, and a party_id that has no column. Money is in kurus and quantities in
// thousandths, so 1234567 must show as 12345.67 and 1500 as 1.5.
ReportResult sales_by_party() {
  ReportResult r;
  r.title = "Müşteri bazında satış 2026-11-01 – 2026-11-08";
  r.columns = {{"name", "Müşteri", "text"},  {"day", "Gün", "date"},
               {"qty", "Miktar", "qty"},     {"total", "Satış", "money"},
               {"cost", "Maliyet", "money"}, {"margin", "Kâr %", "number"}};
  r.rows = json::array({
      {{"name", "=HYPERLINK(\"http://127.0.0.1/\",\"tıkla\")"},
       {"day", "2026-11-08"},
       {"qty", 1500},
       {"total", 1234567},
       {"cost", nullptr},
       {"margin", 12.5},
       {"party_id", "not a column"}},
      {{"name", "+1+2"}, {"day", "2026-11-07"}, {"qty", -250}, {"total", -5}, {"margin", 0}},
  });
  // The name here must lose to the "TOPLAM" label. Cost and margin have no total, so their cells
  // must stay empty.
  r.totals = {{"name", "never shown"}, {"total", 1234562}, {"qty", 1250}};
  return r;
}

TEST(Spreadsheet, TheSheetShowsTitleHeadingsRowsAndTotalsInTheirFormats) {
  const json book = test::read_workbook(spreadsheet_bytes(sales_by_party()));
  // Stops the test if the bytes could not be read, since the lookups below need a real workbook.
  ASSERT_FALSE(book.is_null());
  EXPECT_EQ(book["sheets"], json({"Rapor"}));

  const json title = workbook_cell(book, 1, 1);
  EXPECT_EQ(title["value"], "Müşteri bazında satış 2026-11-01 – 2026-11-08");
  EXPECT_TRUE(title["bold"]);
  EXPECT_EQ(title["size"], 13);
  // Row 2 stays blank between the title in row 1 and the headings in row 3, so data starts in row
  // 4 and the totals of two rows land in row 6.
  for (int col = 1; col <= 6; ++col) EXPECT_TRUE(workbook_cell(book, 2, col).is_null()) << col;

  const char* labels[] = {"Müşteri", "Gün", "Miktar", "Satış", "Maliyet", "Kâr %"};
  for (int col = 1; col <= 6; ++col) {
    const json heading = workbook_cell(book, 3, col);
    EXPECT_EQ(heading["value"], labels[col - 1]);
    EXPECT_TRUE(heading["bold"]);
    EXPECT_EQ(heading["color"], "FFFFFFFF");
    EXPECT_EQ(heading["fill_type"], "solid");
    EXPECT_EQ(heading["fill"], "FF4F46E5");
  }

  // Rows and columns count from 1. The type is "s" for text and "n" for numbers, and "n" also goes
  // with cells that have a format but no value.
  struct Expected {
    int row, col;
    json value;
    const char* type;
    const char* format;
    bool bold;
  };
  const Expected cells[] = {
      // A formula-looking name stays the text it is.
      {4, 1, "=HYPERLINK(\"http://127.0.0.1/\",\"tıkla\")", "s", "General", false},
      {4, 2, "2026-11-08", "s", "General", false},
      {4, 3, 1.5, "n", "General", false},
      {4, 4, 12345.67, "n", LIRA_FORMAT, false},
      {4, 5, nullptr, "n", LIRA_FORMAT, false},
      {4, 6, 12.5, "n", "General", false},
      {5, 1, "+1+2", "s", "General", false},
      {5, 3, -0.25, "n", "General", false},
      {5, 4, -0.05, "n", LIRA_FORMAT, false},
      {5, 6, 0, "n", "General", false},
      {6, 1, "TOPLAM", "s", "General", true},
      {6, 3, 1.25, "n", "General", true},
      {6, 4, 12345.62, "n", LIRA_FORMAT, true},
      {6, 5, nullptr, "n", LIRA_FORMAT, true},
      {6, 6, nullptr, "n", "General", true},
  };
  for (const Expected& e : cells) {
    const json cell = workbook_cell(book, e.row, e.col);
    // A cell without a value must still exist to carry its format, so the cell itself may not be
    // null even where its value is.
    ASSERT_FALSE(cell.is_null()) << e.row << "," << e.col;
    // Amounts divided by 100 or 1000 are compared with a tolerance of a few units in the last
    // place; text, integers and null must match exactly.
    if (e.value.is_number_float()) {
      EXPECT_DOUBLE_EQ(cell["value"].get<double>(), e.value.get<double>()) << e.row << "," << e.col;
    } else {
      EXPECT_EQ(cell["value"], e.value) << e.row << "," << e.col;
    }
    EXPECT_EQ(cell["type"], e.type) << e.row << "," << e.col;
    EXPECT_EQ(cell["number_format"], e.format) << e.row << "," << e.col;
    EXPECT_EQ(cell["bold"], e.bold) << e.row << "," << e.col;
  }
  EXPECT_TRUE(workbook_cell(book, 7, 1).is_null());

  // Widths as Excel shows them: the file holds them with the font's padding added.
  const std::pair<const char*, double> widths[] = {{"A", 26}, {"B", 14}, {"C", 14},
                                                   {"D", 14}, {"E", 14}, {"F", 14}};
  for (const auto& [letter, width] : widths) {
    // Rounding down drops the padding, which is less than one character, so a stored 26.7 counts
    // as 26.
    EXPECT_EQ(std::floor(book["widths"][letter].get<double>()), width) << letter;
  }
}

TEST(Spreadsheet, OnlyAReportWithTotalsEndsInATotalsRow) {
  for (const bool with_totals : {true, false}) {
    ReportResult r = sales_by_party();
    if (!with_totals) r.totals = json::object();
    const json book = test::read_workbook(spreadsheet_bytes(r));
    const json last = workbook_cell(book, 6, 1);
    if (with_totals) {
      EXPECT_EQ(last["value"], "TOPLAM");
    } else {
      EXPECT_TRUE(last.is_null()) << last;
    }
  }
}

// Points the system's temporary folder at a folder of the test's own while it lives.
class OwnTemporaryFolder {
 public:
  // folder_ already exists when this body runs. The old value is copied into saved_ before setenv,
  // because the pointer from getenv may not outlive the change.
  OwnTemporaryFolder() {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) saved_ = old;
    setenv("TMPDIR", folder_.str().c_str(), 1);
  }
  // The body runs before the members are destroyed, so TMPDIR no longer points at the folder when
  // the folder goes. An empty saved_ stands for a variable that was not set.
  ~OwnTemporaryFolder() {
    if (saved_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_.c_str(), 1);
    }
  }
  bool empty() const { return std::filesystem::is_empty(folder_.path()); }

 private:
  test::TempDir folder_;
  std::string saved_;
};

TEST(Spreadsheet, TheTemporaryWorkbookIsRemovedWhetherItWasWrittenOrNot) {
  // Must be in place before the first workbook is made, or the file would go to the system's own
  // folder and the check would see nothing.
  const OwnTemporaryFolder temporary;
  EXPECT_FALSE(spreadsheet_bytes(sales_by_party()).empty());
  EXPECT_TRUE(temporary.empty());

  ReportResult too_wide = sales_by_party();
  // An xlsx sheet holds at most 16384 columns, so 20000 make the writing fail partway and exercise
  // the clean-up on the error path.
  too_wide.columns.resize(20000, {"x", "X", "text"});
  EXPECT_THROW(spreadsheet_bytes(too_wide), std::runtime_error);
  EXPECT_TRUE(temporary.empty());
}

}  // namespace
}  // namespace market::services
