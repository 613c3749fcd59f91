#include "market/core/codes/datamatrix.hpp"

#include <zint.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"

namespace market::core::datamatrix {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// zint keeps each row of a matrix symbol as a bit field, least significant bit first.
bool module_is_set(const zint_symbol& symbol, int row, int column) {
  return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

void check_sizes(int module, int quiet) {
  if (module < 1) throw std::invalid_argument("module size below 1");
  if (quiet < 0) throw std::invalid_argument("quiet zone below 0");
}

// Rows are meant to be equally long; the longest decides, so no row is ever drawn outside.
std::size_t columns_of(const Matrix& symbol) {
  std::size_t columns = 0;
  for (const auto& row : symbol) columns = std::max(columns, row.size());
  return columns;
}

}  // namespace

Matrix matrix(std::string_view text) {
  Symbol symbol(ZBarcode_Create());
  if (!symbol) throw std::runtime_error("DataMatrix encoder unavailable");
  symbol->symbology = BARCODE_DATAMATRIX;
  symbol->input_mode = DATA_MODE;
  symbol->option_3 = DM_SQUARE;
  const int status =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (status >= ZINT_ERROR) throw std::runtime_error(std::string("DataMatrix: ") + symbol->errtxt);

  Matrix modules(static_cast<std::size_t>(symbol->rows),
                 std::vector<std::uint8_t>(static_cast<std::size_t>(symbol->width)));
  for (int row = 0; row < symbol->rows; ++row) {
    for (int column = 0; column < symbol->width; ++column) {
      modules[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
          module_is_set(*symbol, row, column) ? 1 : 0;
    }
  }
  return modules;
}

std::string draw_svg(const Matrix& symbol, int module, int quiet) {
  check_sizes(module, quiet);
  const auto unit = static_cast<std::size_t>(module);
  const auto margin = static_cast<std::size_t>(quiet);
  const std::string m = std::to_string(module);
  const std::string width = std::to_string((columns_of(symbol) + 2 * margin) * unit);
  const std::string height = std::to_string((symbol.size() + 2 * margin) * unit);
  // Appended piece by piece: chains of + on temporaries trip GCC 12's -Wrestrict at -O3.
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 )";
  out.append(width).append(" ").append(height);
  out.append(R"(" width=")").append(width).append(R"(" height=")").append(height);
  out.append(R"(" shape-rendering="crispEdges"><rect width="100%" height="100%" fill="#fff"/>)");
  out.append(R"(<path fill="#000" d=")");
  for (std::size_t y = 0; y < symbol.size(); ++y) {
    for (std::size_t x = 0; x < symbol[y].size(); ++x) {
      if (symbol[y][x] == 0) continue;
      out.append("M").append(std::to_string((x + margin) * unit));
      out.append(" ").append(std::to_string((y + margin) * unit));
      out.append("h").append(m).append("v").append(m).append("h-").append(m).append("z");
    }
  }
  out.append(R"("/></svg>)");
  return out;
}

std::string svg(std::string_view text, int module, int quiet) {
  return draw_svg(matrix(text), module, quiet);
}

std::string draw_escpos_raster(const Matrix& symbol, int module) {
  check_sizes(module, 0);
  constexpr std::size_t LIMIT = 0xFFFF;
  const std::size_t rows = symbol.size();
  const std::size_t columns = columns_of(symbol);
  const auto unit = static_cast<std::size_t>(module);
  if ((columns + 2) > LIMIT / unit || (rows + 2) > LIMIT / unit) {
    throw std::invalid_argument("raster image too large");
  }
  const std::size_t dots_x = (columns + 2) * unit;
  const std::size_t dots_y = (rows + 2) * unit;
  const std::size_t line_bytes = (dots_x + 7) / 8;

  std::string out = {0x1D,
                     0x76,
                     0x30,
                     0x00,
                     static_cast<char>(line_bytes & 0xFF),
                     static_cast<char>(line_bytes >> 8),
                     static_cast<char>(dots_y & 0xFF),
                     static_cast<char>(dots_y >> 8)};
  const std::size_t header = out.size();
  out.resize(header + line_bytes * dots_y, '\0');
  // Module (x, y) covers the dots from (x + 1, y + 1) × module: the border is left white.
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = 0; x < symbol[y].size(); ++x) {
      if (symbol[y][x] == 0) continue;
      for (std::size_t py = (y + 1) * unit; py < (y + 2) * unit; ++py) {
        char* line = out.data() + header + py * line_bytes;
        for (std::size_t px = (x + 1) * unit; px < (x + 2) * unit; ++px) {
          line[px / 8] = static_cast<char>(line[px / 8] | (0x80 >> (px % 8)));
        }
      }
    }
  }
  return out;
}

std::string escpos_raster(std::string_view text, int module) {
  return draw_escpos_raster(matrix(text), module);
}

std::string dm_svg(std::string_view d, std::int64_t m) {
  if (d.empty() || char_count(d) > DM_SVG_MAX_CHARS) throw HttpError(400);
  constexpr int QUIET = 2;
  return svg(d, static_cast<int>(std::clamp<std::int64_t>(m, 1, 8)), QUIET);
}

}  // namespace market::core::datamatrix
