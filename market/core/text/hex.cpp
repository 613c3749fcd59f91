/*
 * Writes bytes as hexadecimal text.
 */
#include "market/core/text/hex.hpp"

namespace market::core {

std::string hex_lower(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // A signed char of 0x80 or more would otherwise shift to a negative index.
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 0x0f];
  }
  return out;
}

}  // namespace market::core
