#include "market/services/access/password_rules.hpp"

#include <algorithm>

#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"

namespace market::services {
namespace {

// Letters of the alphabets a shop's users type: ASCII, the Latin supplements and extensions
// (Turkish ç, ğ, ı, İ, ö, ş, ü among them), Greek and Cyrillic.
bool is_letter(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return c >= 0x370 && c <= 0x52F;
}

}  // namespace

bool only_decimal_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void check_new_password(std::string_view password) {
  const std::u32string chars = core::utf8::decode(password);
  const bool digits_only = only_decimal_digits(password);
  const bool letters_only = !chars.empty() && std::all_of(chars.begin(), chars.end(), is_letter);
  if (core::char_count(password) < 8 || digits_only || letters_only) {
    throw core::HttpError(400, "Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli");
  }
}

}  // namespace market::services
