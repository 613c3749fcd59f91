/*
 * Builds the expected receipt bytes and the sample shops for the printer tests. Text is given in
 * UTF-8 and converted to code page 857, where a character is one byte, so widths can be counted in
 * bytes.
 */
#include "tests/hw/printer/receipt_fixtures.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/devices/receipt_reading.hpp"

namespace market::test::receipt {

std::string line(const std::string& utf8) {
  return cp857(utf8) + "\n";
}

std::string first(const std::string& utf8, std::size_t n) {
  // Cuts after the conversion; cutting the UTF-8 could split a letter.
  return cp857(utf8).substr(0, n) + "\n";
}

std::string row(const std::string& left, const std::string& right, std::size_t width) {
  const std::string l = cp857(left), r = cp857(right);
  // Strictly less, so at least one space separates the two sides. The `min` below keeps the
  // unsigned subtraction from wrapping when this check fails.
  EXPECT_LT(l.size() + r.size(), width) << left << " | " << right;
  return l + std::string(width - std::min(width, l.size() + r.size()), ' ') + r + "\n";
}

std::string dashes(std::size_t width) {
  return std::string(width, '-') + "\n";
}

std::string code(const std::string& text, std::size_t width) {
  const int module = width >= 42 ? 4 : 3;
  // The printed text shows the separator byte 0x1D as a space, while the code itself keeps it.
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '\x1D', ' ');
  return CENTER + "[DM:" + text + "/" + std::to_string(module) + "]" + first(shown, width) + LEFT;
}

std::string ending(const std::string& footer_bytes) {
  return CENTER + "\n" + line("Mali değeri yoktur.") + footer_bytes + "\n\n\n" + CUT;
}

nlohmann::json shop() {
  return {{"name", "Tarım Market Ğüzel Şube"},
          {"address",
           "Çarşı Mah. İstiklal Cad. No: 5 Kat 2 Daire 7 Öğretmenler Sitesi\nMerkez / "
           "Ödemiş\nİZMİR"},
          {"phone", "0232 555 12 34"},
          {"bayi_izin_no", "BKU-35-0042"},
          {"receipt_footer", "Bizi tercih ettiğiniz için teşekkürler!\nİyi günler."}};
}

nlohmann::json bare_shop() {
  return {{"name", "Manav"},
          {"address", ""},
          {"phone", ""},
          {"bayi_izin_no", ""},
          {"receipt_footer", nullptr}};
}

}  // namespace market::test::receipt
