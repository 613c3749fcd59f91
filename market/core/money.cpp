/*
 * Does money arithmetic on integers: amounts in hundredths of a lira, quantities in thousandths.
 * Input from text or JSON becomes a `Decimal`, is scaled and is rounded once to an integer. The
 * price functions likewise multiply exactly in `Decimal` and round only at the final division, so
 * no binary fraction error builds up. `calc_line` chains them into the amounts of one sales line.
 */
#include "market/core/money.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "market/core/decimal.hpp"

namespace market::core {
namespace {

constexpr Rounding ROUND = Rounding::half_away_from_zero;
constexpr int KURUS_DIGITS = 2;  // kuruş per lira = 10^2
constexpr int QTY_DIGITS = 3;    // QTY_SCALE = 10^3

// `units` in hundredths or thousandths, rounded once.
std::int64_t in_small_units(const Decimal& units, int digits) {
  return units.shifted(digits).round(ROUND);
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The shared JSON reading of both conversions: integers are whole units, floats are read
// through their shortest text, text goes through `from_text`.
template <typename FromText>
std::int64_t from_json(const nlohmann::json& value, int digits, FromText from_text) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return 0;
    case nlohmann::json::value_t::number_integer:
      return in_small_units(Decimal::of(value.get<std::int64_t>()), digits);
    case nlohmann::json::value_t::number_unsigned:
      // Checked before the conversion, which would otherwise wrap large values to negative
      // amounts.
      if (value.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw std::overflow_error("amount out of range");
      }
      return in_small_units(Decimal::of(value.get<std::int64_t>()), digits);
    case nlohmann::json::value_t::number_float:
      // The double nearest 1.005 lies slightly below it; its shortest text still gives 100.5
      // hundredths, which rounds to 101.
      return in_small_units(Decimal::of_double(value.get<double>()), digits);
    case nlohmann::json::value_t::string:
      return from_text(value.get_ref<const std::string&>());
    default:
      throw std::invalid_argument("not a number: " + value.dump());
  }
}

}  // namespace

std::int64_t to_kurus(std::string_view text) {
  // Only a text of length zero counts as 0 here; one made of blanks goes on to `Decimal::parse` as
  // empty text.
  if (text.empty()) return 0;
  std::string clean;
  for (char c : trim(text)) {
    if (c != ' ') clean += c;
  }
  // A comma marks the decimal point and makes every dot a thousands separator: "1.234,56" gives
  // 123456. Without a comma a dot stays the decimal point, so "12.50" gives 1250.
  if (clean.find(',') != std::string::npos) {
    std::erase(clean, '.');
    std::replace(clean.begin(), clean.end(), ',', '.');
  }
  return in_small_units(Decimal::parse(clean), KURUS_DIGITS);
}

// The constraint admits only an actual json argument. A plain json parameter would also accept
// string literals by implicit conversion and make such calls ambiguous with the text overload.
template <std::same_as<nlohmann::json> Json>
std::int64_t to_kurus(const Json& value) {
  return from_json(value, KURUS_DIGITS, [](std::string_view t) { return to_kurus(t); });
}
// The template body lives in this source file, so this instantiation is what callers elsewhere
// link to.
template std::int64_t to_kurus(const nlohmann::json&);

std::int64_t to_qty(std::string_view text) {
  if (text.empty()) return 0;
  std::string clean(trim(text));
  // Unlike in `to_kurus`, dots are kept: "1,250" and "1.250" both mean 1250 thousandths.
  std::replace(clean.begin(), clean.end(), ',', '.');
  return in_small_units(Decimal::parse(clean), QTY_DIGITS);
}

template <std::same_as<nlohmann::json> Json>
std::int64_t to_qty(const Json& value) {
  return from_json(value, QTY_DIGITS, [](std::string_view t) { return to_qty(t); });
}
template std::int64_t to_qty(const nlohmann::json&);

double qty_float(std::int64_t qty_milli) {
  return static_cast<double>(qty_milli) / QTY_SCALE;
}

std::int64_t mul_price(std::int64_t price_kurus, std::int64_t qty_milli) {
  // The quantity carries a factor of 1000 that the division removes: 333 × 1500 / 1000 is 499.5,
  // which rounds to 500.
  return (Decimal::of(price_kurus) * Decimal::of(qty_milli)).round_div(QTY_SCALE, ROUND);
}

std::int64_t pct(std::int64_t amount, double rate_pct) {
  return (Decimal::of(amount) * Decimal::of_double(rate_pct)).round_div(100, ROUND);
}

std::int64_t kdv_of_gross(std::int64_t gross, std::int64_t rate) {
  if (rate <= 0) return 0;
  std::int64_t divisor;
  if (__builtin_add_overflow(rate, 100, &divisor)) throw std::overflow_error("rate out of range");
  // The tax is already inside the gross amount, so the divisor is 100 + rate: 12000 at 20 gives
  // 12000 × 20 / 120 = 2000.
  return (Decimal::of(gross) * Decimal::of(rate)).round_div(divisor, ROUND);
}

LineAmounts calc_line(std::int64_t price_kurus, std::int64_t qty_milli, double discount_pct,
                      std::int64_t kdv_rate) {
  LineAmounts line{};
  // For price 10000, quantity 2000, discount 10 and rate 20: gross 20000, discount 2000, total
  // 18000, tax 3000, net 15000.
  line.gross = mul_price(price_kurus, qty_milli);
  line.discount = discount_pct != 0 ? pct(line.gross, discount_pct) : 0;
  if (__builtin_sub_overflow(line.gross, line.discount, &line.total)) {
    throw std::overflow_error("amount out of range");
  }
  line.kdv = kdv_of_gross(line.total, kdv_rate);
  // Taken by subtraction instead of being rounded separately, so net plus tax always equals the
  // total.
  line.net = line.total - line.kdv;
  return line;
}

std::int64_t vadeli_price(std::int64_t pesin, double monthly_rate_pct, std::int64_t months) {
  if (months <= 0 || monthly_rate_pct <= 0) return pesin;
  // The monthly rate adds up without compounding: 10000 at 2.5 over 4 months has factor 110 and
  // gives 11000.
  const Decimal factor =
      Decimal::of(100) + Decimal::of_double(monthly_rate_pct) * Decimal::of(months);
  return (Decimal::of(pesin) * factor).round_div(100, ROUND);
}

std::string fmt_tl(std::int64_t kurus) {
  // Unsigned, so that the most negative amount has a magnitude too.
  const std::uint64_t magnitude =
      kurus < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(kurus) : kurus;
  const std::string lira = std::to_string(magnitude / 100);
  const std::uint64_t rest = magnitude % 100;

  std::string out = kurus < 0 ? "-" : "";
  for (std::size_t i = 0; i < lira.size(); ++i) {
    // A dot goes in wherever the digits still to come form whole groups of three, so "1234567"
    // becomes "1.234.567".
    if (i > 0 && (lira.size() - i) % 3 == 0) out += '.';
    out += lira[i];
  }
  out += ',';
  // Both digits are written separately to keep the leading zero: 5 gives "0,05".
  out += static_cast<char>('0' + rest / 10);
  out += static_cast<char>('0' + rest % 10);
  out += " \u20BA";
  return out;
}

}  // namespace market::core
