/*
 * Splits a scale-printed EAN-13 into prefix, PLU and value, and turns an amount back into a
 * quantity. parse_label validates the check digit first, then tries the configured prefixes in
 * order, and the length of the match fixes where the PLU and the value start. The mode setting
 * decides whether the value becomes an amount or a quantity.
 */
#include "market/core/codes/scale_label.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "market/core/codes/identity_numbers.hpp"
#include "market/core/money.hpp"
#include "market/core/text/ascii.hpp"

namespace market::core::scale {
namespace {

constexpr std::size_t EAN13_LENGTH = 13;

std::vector<std::string> prefix_list(std::string_view text) {
  std::vector<std::string> prefixes;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string piece = trim(text.substr(0, comma));
    if (!piece.empty()) prefixes.push_back(std::move(piece));
    if (comma == std::string_view::npos) return prefixes;
    text.remove_prefix(comma + 1);
  }
}

// Digits only, at most 13 of them, so the number always fits.
std::int64_t number_of(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::optional<Label> parse_label(std::string_view code, const Settings& settings) {
  const std::string text = trim(code);
  if (!codes::valid_ean13(text)) return std::nullopt;
  std::size_t prefix = 0;
  // prefix_list drops empty pieces, so a match has a length above 0 and a prefix of 0 afterwards
  // can only mean that none fitted.
  for (const std::string& candidate : prefix_list(settings.prefixes)) {
    if (text.starts_with(candidate)) {
      prefix = candidate.size();
      break;
    }
  }
  if (prefix == 0) return std::nullopt;

  // Raised to at least 1 before the cast, since a negative length would become a huge unsigned
  // one.
  const auto plu_len = static_cast<std::size_t>(std::max(settings.plu_len, 1));
  const std::string_view digits = text;
  // With prefix 27 and plu_len 5, 2700042012501 gives PLU 00042, value 01250 (1250) and check
  // digit 1.
  const std::string_view plu = digits.substr(prefix, plu_len);
  const std::size_t value_start = prefix + plu.size();
  const std::size_t check = EAN13_LENGTH - 1;
  const std::int64_t value =
      value_start < check ? number_of(digits.substr(value_start, check - value_start)) : 0;

  Label label;
  label.plu = std::string(plu);
  label.plu_int = number_of(plu);
  label.raw = text;
  if (settings.mode == "tutar") {
    label.amount = value;
  } else {
    label.qty = value;
  }
  return label;
}

bool same_plu(std::string_view product_plu, std::string_view label_plu) {
  const auto significant = [](std::string_view plu) {
    // A text of zeros has no significant digit and the search gives npos; clamping it to the size
    // yields an empty text instead of an exception.
    return plu.substr(std::min(plu.find_first_not_of('0'), plu.size()));
  };
  return significant(product_plu) == significant(label_plu);
}

void to_json(nlohmann::json& out, const Label& label) {
  out = {{"plu", label.plu}, {"plu_int", label.plu_int}, {"raw", label.raw}};
  if (label.amount) out["amount"] = *label.amount;
  if (label.qty) out["qty"] = *label.qty;
}

std::int64_t qty_for_amount(std::int64_t amount, std::int64_t sale_price) {
  if (sale_price == 0) throw std::invalid_argument("sale price is zero");
  __int128 numerator = static_cast<__int128>(amount) * QTY_SCALE;
  __int128 denominator = sale_price;
  // The sign moves to the numerator so that the rounding below can compare with a positive
  // denominator.
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  __int128 quotient = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  const __int128 twice = 2 * (remainder < 0 ? -remainder : remainder);
  // Halves go to the even neighbour: 1000 / 2000 stays 0, while 3000 / 2000 becomes 2. The step
  // takes its sign from the numerator because a truncated quotient may be 0.
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
    quotient += numerator < 0 ? -1 : 1;
  }
  if (quotient > INT64_MAX || quotient < INT64_MIN)
    throw std::overflow_error("quantity out of range");
  return static_cast<std::int64_t>(quotient);
}

}  // namespace market::core::scale
