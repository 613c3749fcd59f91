/*
 * Builds the receipt bytes for a scanned code, an image with its text below, and restores left
 * justification for what follows.
 */
#include "market/hw/printer/code_image.hpp"

#include <algorithm>

#include "market/core/codes/datamatrix.hpp"
#include "market/hw/printer/cp857.hpp"
#include "market/hw/printer/escpos.hpp"
#include "market/hw/printer/receipt_text.hpp"

namespace market::hw {

int code_module(std::size_t width) {
  return width >= 42 ? 4 : 3;
}

std::string code_block(std::string_view code, std::size_t width) {
  std::string shown(code);
  // Only the printed copy changes; the raster is drawn from the untouched `code`.
  std::replace(shown.begin(), shown.end(), '\x1D', ' ');
  std::string out(escpos::CENTER);
  out += core::datamatrix::escpos_raster(code, code_module(width));
  // Converted before the cut, because one byte per character makes `width` count characters.
  out.append(cut(to_cp857(shown), width)) += '\n';
  out += escpos::LEFT;
  return out;
}

}  // namespace market::hw
