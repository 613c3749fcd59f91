/*
 * Chooses the two texts for the pole display from the display state, in the order message, last
 * basket line, greeting. Missing and null values fall back to empty text or zero, while values of
 * a wrong kind throw. The texts are not padded or cut to the display's width here, apart from the
 * product name.
 */
#include "market/hw/display/pole_lines.hpp"

#include <stdexcept>

#include "market/core/money.hpp"
#include "market/core/text/utf8.hpp"

namespace market::hw {
namespace {

// 11 characters and the blank after them leave 8 of the display's twenty for the amount.
constexpr std::size_t NAME_CHARS = 11;
constexpr std::string_view LIRA_SIGN = " ₺";

// Returns a reference, so a missing key needs an object that outlives the call: the shared static
// null. A value that is no object reads as one without keys.
const nlohmann::json& field(const nlohmann::json& object, const char* key) {
  static const nlohmann::json absent;
  if (!object.is_object()) return absent;
  const auto it = object.find(key);
  return it == object.end() ? absent : *it;
}

std::int64_t kurus(const nlohmann::json& value, const char* what) {
  if (value.is_null()) return 0;
  if (!value.is_number_integer())
    throw std::invalid_argument(std::string(what) + " tam sayı değil");
  return value.get<std::int64_t>();
}

// The amount without its lira sign: "12,50".
std::string amount(std::int64_t value) {
  std::string text = core::fmt_tl(value);
  // The suffix is four bytes, a blank and the three UTF-8 bytes of the sign, so the cut goes by
  // its byte size: "12,50 ₺" becomes "12,50".
  if (text.ends_with(LIRA_SIGN)) text.resize(text.size() - LIRA_SIGN.size());
  return text;
}

}  // namespace

PoleLines pole_lines(const nlohmann::json& state) {
  const nlohmann::json& message = field(state, "message");
  if (!message.is_null() && !message.is_string())
    throw std::invalid_argument("message metin değil");
  // Checked before the basket, so a message hides the lines until it is emptied.
  if (message.is_string() && !message.get<std::string>().empty()) {
    return {message.get<std::string>(), ""};
  }
  const nlohmann::json& lines = field(state, "lines");
  if (!lines.is_null() && !lines.is_array()) throw std::invalid_argument("lines liste değil");
  if (lines.is_array() && !lines.empty()) {
    // A last line that is no object does not throw: field() gives null for both keys, so it shows
    // an empty name and a zero amount.
    const nlohmann::json& last = lines.back();
    const nlohmann::json& name = field(last, "name");
    if (!name.is_null() && !name.is_string()) throw std::invalid_argument("name metin değil");
    const std::string shown =
        name.is_string() ? core::first_chars(name.get<std::string>(), NAME_CHARS) : "";
    return {shown + " " + amount(kurus(field(last, "total"), "total")),
            "TOPLAM " + amount(kurus(field(state, "total"), "total")) + " TL"};
  }
  return {"Hos geldiniz", ""};
}

}  // namespace market::hw
