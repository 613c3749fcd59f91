#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace market::core {

// Money is a signed number of kuruş (1 lira = 100 kuruş); a quantity is a signed number of
// thousandths of the product's unit. Prices include VAT.
//
// Every function here computes exactly and rounds once, at the end, half away from zero.
// Percentages arrive as doubles and are read through their shortest text form (10.1 is
// exactly 10.1); money itself never passes through a double. A result that does not fit in
// 64 bits, and text with more than 38 significant digits, throws std::overflow_error
// instead of wrapping.

inline constexpr std::int64_t QTY_SCALE = 1000;

struct KdvRate {
  std::string_view kind;
  int rate;
};

// The usual VAT percentage of each category kind. A reference table only: every product
// carries its own `kdv_rate`, and no computation reads this.
inline constexpr std::array<KdvRate, 7> KDV_RATES{{
    {"temel", 1},
    {"gida", 10},
    {"tekel", 20},
    {"ilac", 10},
    {"gubre", 0},
    {"tohum", 1},
    {"diger", 20},
}};

// The VAT exemption reason for fertiliser sold at 0 %.
inline constexpr std::string_view GUBRE_ISTISNA_KODU = "334";

// Lira to kuruş. Null and "" give 0; an integer is whole lira (7 -> 700); a float is read
// through its shortest text (12.5 -> 1250). Text is trimmed and loses every blank inside;
// when it holds a comma, every "." is a thousands separator and the comma the decimal point
// ("1.234,56" -> 123456), otherwise "." is the decimal point ("12.345" -> 1235).
// Throws std::invalid_argument when what remains is not a decimal number (and for booleans,
// lists and objects); these failures are meant to reach the generic error reply, so callers
// wanting a friendlier message validate first.
//
// The JSON forms are templates only so that a std::string or a literal picks the text form
// instead of being ambiguous between the two.
template <std::same_as<nlohmann::json> Json>
std::int64_t to_kurus(const Json& value);
std::int64_t to_kurus(std::string_view text);

// Units to thousandths. Null and "" give 0; an integer is whole units; a float is read
// through its shortest text. Text is trimmed and every comma becomes "."; blanks inside are
// kept and no thousands separator is known, so "1.234,5" and "1 5" throw
// std::invalid_argument, as does anything else that is not a decimal number.
template <std::same_as<nlohmann::json> Json>
std::int64_t to_qty(const Json& value);
std::int64_t to_qty(std::string_view text);

// Thousandths as units, for display and replies only.
double qty_float(std::int64_t qty_milli);

// The amount of `qty_milli` thousandths at `price_kurus` per whole unit.
std::int64_t mul_price(std::int64_t price_kurus, std::int64_t qty_milli);

// `rate_pct` percent of `amount`. Throws std::invalid_argument for a NaN or infinite rate.
std::int64_t pct(std::int64_t amount, double rate_pct);

// The VAT contained in the VAT-inclusive `gross` at a whole-percentage `rate`; 0 when the
// rate is not above 0.
std::int64_t kdv_of_gross(std::int64_t gross, std::int64_t rate);

struct LineAmounts {
  std::int64_t gross;     // price × quantity
  std::int64_t discount;  // the discount taken off gross
  std::int64_t total;     // what the line costs, VAT included
  std::int64_t kdv;       // the VAT inside total
  std::int64_t net;       // total without VAT

  bool operator==(const LineAmounts&) const = default;
};

// The amounts of one document line. A zero discount computes no percentage, so it cannot
// fail however large the gross.
LineAmounts calc_line(std::int64_t price_kurus, std::int64_t qty_milli, double discount_pct,
                      std::int64_t kdv_rate);

// The instalment price of `pesin` at simple monthly interest: pesin × (1 + rate × months ÷
// 100). The cash price unchanged when months or the rate is not above 0. Throws
// std::invalid_argument for a rate that is NaN or +infinity.
std::int64_t vadeli_price(std::int64_t pesin, double monthly_rate_pct, std::int64_t months);

// The one display form of money: "1.234,56 ₺", "-0,05 ₺".
std::string fmt_tl(std::int64_t kurus);

}  // namespace market::core
