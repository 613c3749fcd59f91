/*
 * Turns a ReportResult into an XLSX file through libxlsxwriter, or into the bytes of such a file.
 * write_spreadsheet opens a Workbook, makes the formats, then writes title, headings, data and
 * totals strictly downwards before closing. The column type steers both the scaling of a number
 * and its format, and the column key picks the value from each row. Failing library calls surface
 * as exceptions, and the Workbook and Remove guards clean up on the way out. spreadsheet_bytes
 * goes through a temporary file because the writer works on a path.
 */
#include "market/services/reports/spreadsheet.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <xlsxwriter.h>

#include "market/core/text/utf8.hpp"

namespace market::services {
namespace {

using nlohmann::json;

constexpr lxw_row_t TITLE_ROW = 0;
// Rows count from zero, so row 1 stays empty between title and headings.
constexpr lxw_row_t HEADING_ROW = 2;
constexpr lxw_row_t FIRST_DATA_ROW = 3;
// The longest text a cell takes, in characters.
constexpr std::size_t MAX_CELL_CHARS = 32767;

// libxlsxwriter reports failure by return code; wrapping the calls in this keeps a failed write
// from passing unnoticed.
void check(lxw_error error) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("Çalışma kitabı yazılamadı: ") + lxw_strerror(error));
  }
}

// The workbook until it is closed; closing writes the file, and the destructor closes one
// left open by an exception.
class Workbook {
 public:
  explicit Workbook(const std::filesystem::path& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(path.c_str(), &options);
    if (book_ == nullptr) throw std::runtime_error("Çalışma kitabı açılamadı");
  }
  ~Workbook() {
    // The result is dropped because a destructor must not throw, least of all while another
    // exception unwinds.
    if (book_ != nullptr) workbook_close(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return book_; }
  void close() {
    lxw_workbook* book = book_;
    // Cleared before the check: workbook_close frees the book even when it fails, so a throw here
    // must not lead the destructor to close it again.
    book_ = nullptr;
    check(workbook_close(book));
  }

 private:
  lxw_workbook* book_ = nullptr;
};

// The workbook owns these formats, so the pointers are valid only until it is closed.
struct Formats {
  lxw_format* title;
  lxw_format* heading;
  lxw_format* money;
  lxw_format* total;
  lxw_format* total_money;
};

Formats make_formats(lxw_workbook* book) {
  Formats f{};
  f.title = workbook_add_format(book);
  format_set_bold(f.title);
  format_set_font_size(f.title, 13);
  f.heading = workbook_add_format(book);
  format_set_bold(f.heading);
  format_set_font_color(f.heading, 0xFFFFFF);
  format_set_pattern(f.heading, LXW_PATTERN_SOLID);
  format_set_bg_color(f.heading, 0x4F46E5);
  f.money = workbook_add_format(book);
  format_set_num_format(f.money, "#,##0.00 \"₺\"");
  f.total = workbook_add_format(book);
  format_set_bold(f.total);
  f.total_money = workbook_add_format(book);
  format_set_bold(f.total_money);
  format_set_num_format(f.total_money, "#,##0.00 \"₺\"");
  return f;
}

// A string cell, never a guessed type: a text such as "=HYPERLINK(...)" stays text.
void write_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, std::string_view text,
                lxw_format* format) {
  // The limit is counted in characters, not bytes, so multi-byte Turkish letters do not shorten
  // the text that fits.
  const std::string cell = core::char_count(text) > MAX_CELL_CHARS
                               ? core::first_chars(text, MAX_CELL_CHARS)
                               : std::string(text);
  check(worksheet_write_string(sheet, row, col, cell.c_str(), format));
}

// Stored integers become display units: money 12345 gives 123.45 and qty 1500 gives 1.5. Other
// types pass unchanged.
double scaled(const json& number, const std::string& type) {
  const double value = number.get<double>();
  if (type == "money") return value / 100;
  if (type == "qty") return value / 1000;
  return value;
}

void write_value(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const json& value,
                 const std::string& type, lxw_format* format) {
  if (value.is_number()) {
    check(worksheet_write_number(sheet, row, col, scaled(value, type), format));
  } else if (value.is_string()) {
    write_text(sheet, row, col, value.get_ref<const std::string&>(), format);
  } else if (value.is_boolean()) {
    check(worksheet_write_boolean(sheet, row, col, value.get<bool>(), format));
  } else if (value.is_null()) {
    // A blank cell exists only to carry a format; without one the cell is simply left out.
    if (format != nullptr) check(worksheet_write_blank(sheet, row, col, format));
  } else {
    write_text(sheet, row, col, value.dump(), format);
  }
}

// A missing key, or a row that is no object, gives a shared null and so an empty cell. The result
// refers into `object`, which must outlive it.
const json& field(const json& object, const std::string& key) {
  static const json none;
  if (!object.is_object()) return none;
  const auto it = object.find(key);
  return it == object.end() ? none : *it;
}

}  // namespace

void write_spreadsheet(const ReportResult& result, const std::filesystem::path& path) {
  Workbook book(path);
  const Formats f = make_formats(book.get());
  lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Rapor");
  if (sheet == nullptr) throw std::runtime_error("Çalışma sayfası açılamadı");

  const auto& columns = result.columns;
  for (lxw_col_t c = 0; c < columns.size(); ++c) {
    check(worksheet_set_column(sheet, c, c, columns[c].type == "text" ? 26 : 14, nullptr));
  }
  // Constant-memory mode takes the rows in order, each row's cells before the next row's.
  write_text(sheet, TITLE_ROW, 0, result.title, f.title);
  for (lxw_col_t c = 0; c < columns.size(); ++c) {
    write_text(sheet, HEADING_ROW, c, columns[c].label, f.heading);
  }
  lxw_row_t row = FIRST_DATA_ROW;
  for (const json& line : result.rows) {
    for (lxw_col_t c = 0; c < columns.size(); ++c) {
      const ReportColumn& column = columns[c];
      write_value(sheet, row, c, field(line, column.key), column.type,
                  column.type == "money" ? f.money : nullptr);
    }
    ++row;
  }
  // After the loop `row` is the line below the data, or FIRST_DATA_ROW when there is none. The
  // label takes column 0, so a total keyed to the first column is not shown.
  if (!result.totals.empty() && !columns.empty()) {
    write_text(sheet, row, 0, "TOPLAM", f.total);
    for (lxw_col_t c = 1; c < columns.size(); ++c) {
      const ReportColumn& column = columns[c];
      write_value(sheet, row, c, field(result.totals, column.key), column.type,
                  column.type == "money" ? f.total_money : f.total);
    }
  }
  // Closed explicitly so that a failure to write the file throws; the destructor would swallow it.
  book.close();
}

std::string spreadsheet_bytes(const ReportResult& result) {
  std::string name = (std::filesystem::temp_directory_path() / "market-rapor-XXXXXX").string();
  // mkstemp creates the file and overwrites the X's in place, which is why the name is a mutable
  // string.
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
  // Only the reserved name is needed; the workbook opens the path itself.
  close(fd);
  const std::filesystem::path path = name;
  // Set up before the workbook is written, so the file goes away on an exception too. It refers to
  // `path`, which must be declared first, and `in`, declared later, is closed before the removal.
  struct Remove {
    const std::filesystem::path& path;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } remove{path};
  write_spreadsheet(result, path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a file that could not be opened: the stream is then neither good nor at its end.
  if (!in.good() && !in.eof()) throw std::runtime_error("Çalışma kitabı okunamadı");
  return bytes;
}

}  // namespace market::services
