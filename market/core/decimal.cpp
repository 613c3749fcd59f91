/*
 * Does exact decimal arithmetic on a signed 128-bit coefficient and a power of ten. Parsing,
 * addition, multiplication and shifting all end in the private constructor, which brings the
 * result to one normal form and checks its exponent. Coefficient arithmetic goes through
 * overflow-checked builtins that lead to an exception. Rounding leaves the type and returns a
 * 64-bit integer.
 */
#include "market/core/decimal.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace market::core {
namespace {

using Wide = unsigned __int128;

// Far beyond anything money or quantities need; keeps exponent arithmetic clear of overflow.
constexpr std::int64_t EXP_LIMIT = 1'000'000;
constexpr std::int64_t EXP_SATURATE = EXP_LIMIT * 10;

[[noreturn]] void out_of_range() {
  throw std::overflow_error("decimal number out of range");
}

[[noreturn]] void not_a_decimal(std::string_view text) {
  throw std::invalid_argument("not a decimal number: \"" + std::string(text) + "\"");
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// 10^k, or false when it does not fit.
bool pow10(std::int64_t k, Wide& out) {
  // 10^38 is the largest power of ten that fits in 128 bits.
  if (k > 38) return false;
  out = 1;
  for (std::int64_t i = 0; i < k; ++i) out *= 10;
  return true;
}

__int128 scale_up(__int128 coef, std::int64_t k) {
  Wide factor;
  __int128 out;
  // Zero needs no factor, so it passes even when 10^k would not fit.
  if (coef == 0) return 0;
  // 10^38 still fits the signed coefficient type, so the cast is exact.
  if (!pow10(k, factor) || __builtin_mul_overflow(coef, static_cast<__int128>(factor), &out)) {
    out_of_range();
  }
  return out;
}

// Negates in unsigned arithmetic, because the most negative coefficient has no positive signed
// counterpart.
Wide magnitude(__int128 v) {
  return v < 0 ? Wide{0} - static_cast<Wide>(v) : static_cast<Wide>(v);
}

}  // namespace

// Moves trailing zeros into the exponent: 1200 with exponent -2 becomes 12 with exponent 0. Zero
// is handled first because the loop would never end on it. The limit applies to the stripped form.
Decimal::Decimal(__int128 coefficient, std::int64_t exponent) : coef_(coefficient), exp_(exponent) {
  if (coef_ == 0) {
    exp_ = 0;
    return;
  }
  while (coef_ % 10 == 0) {
    coef_ /= 10;
    ++exp_;
  }
  if (exp_ > EXP_LIMIT || exp_ < -EXP_LIMIT) out_of_range();
}

Decimal Decimal::of(std::int64_t value) {
  return Decimal(value, 0);
}

// Gathers significant digits in `coef` and the position of the point in `exp`. For "10.50" the 5
// scales 1 by 100 and gives 105, the last zero stays pending, and `exp` goes from -2 to -1, which
// is 10.5.
Decimal Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  __int128 coef = 0;
  std::int64_t exp = 0;
  std::int64_t pending_zeros = 0;  // zeros not yet multiplied in, so trailing zeros cost nothing
  std::size_t digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) not_a_decimal(text);
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    ++digits;
    if (point) --exp;
    if (c == '0') {
      if (coef != 0) ++pending_zeros;
      continue;
    }
    coef = scale_up(coef, pending_zeros + 1);
    pending_zeros = 0;
    if (__builtin_add_overflow(coef, static_cast<__int128>(c - '0'), &coef)) out_of_range();
  }
  // Counts zeros too, so "0" is accepted while "." or a lone sign is not.
  if (digits == 0) not_a_decimal(text);
  exp += pending_zeros;

  if (i < n) {
    if (text[i] != 'e' && text[i] != 'E') not_a_decimal(text);
    ++i;
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == n) not_a_decimal(text);
    std::int64_t e = 0;
    for (; i < n; ++i) {
      if (!is_digit(text[i])) not_a_decimal(text);
      // Later digits are still checked but no longer added once `e` reaches the bound, so it stays
      // below 100,000,000 and cannot overflow.
      if (e < EXP_SATURATE) e = e * 10 + (text[i] - '0');
    }
    exp += exp_negative ? -e : e;
  }
  return Decimal(negative ? -coef : coef, exp);
}

Decimal Decimal::of_double(double value) {
  if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
  // The shortest form of a double fits in 32 characters; it may carry an exponent, which `parse`
  // reads.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return parse(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

// Brings both values to the lower exponent before adding: 1.5 + 2 becomes 15 + 20 = 35 with
// exponent -1.
Decimal Decimal::operator+(const Decimal& other) const {
  const Decimal& low = exp_ <= other.exp_ ? *this : other;
  const Decimal& high = exp_ <= other.exp_ ? other : *this;
  __int128 sum;
  if (__builtin_add_overflow(low.coef_, scale_up(high.coef_, high.exp_ - low.exp_), &sum)) {
    out_of_range();
  }
  return Decimal(sum, low.exp_);
}

Decimal Decimal::operator*(const Decimal& other) const {
  __int128 product;
  if (__builtin_mul_overflow(coef_, other.coef_, &product)) out_of_range();
  return Decimal(product, exp_ + other.exp_);
}

Decimal Decimal::shifted(int digits) const {
  return Decimal(coef_, exp_ + digits);
}

std::int64_t Decimal::round(Rounding rule) const {
  return round_div(1, rule);
}

// Puts the power of ten into the numerator or the denominator, depending on its sign, so a single
// integer division leaves a single remainder to round by. For 2.5 by 1 that is 25 / 10: quotient
// 2, rest 5, a tie that `half_even` leaves at 2.
std::int64_t Decimal::round_div(std::int64_t divisor, Rounding rule) const {
  if (divisor <= 0) throw std::invalid_argument("divisor must be above 0");
  if (coef_ == 0) return 0;

  Wide num = magnitude(coef_);
  Wide den = static_cast<Wide>(divisor);
  Wide factor;
  if (exp_ >= 0) {
    if (!pow10(exp_, factor) || __builtin_mul_overflow(num, factor, &num)) out_of_range();
  } else if (!pow10(-exp_, factor) || __builtin_mul_overflow(den, factor, &den)) {
    // The divisor exceeds twice any coefficient, so the quotient is below one half.
    return 0;
  }

  Wide quotient = num / den;
  const Wide rest = num % den;
  // Comparing `rest` with what is missing to `den` finds the half without doubling `rest`, which
  // could overflow.
  const Wide other = den - rest;
  const bool odd = (quotient & 1) != 0;
  if (rest > other || (rest == other && (rule == Rounding::half_away_from_zero || odd))) {
    ++quotient;
  }

  // A negative result may be one larger in magnitude, since the 64-bit minimum is -2^63.
  const Wide limit =
      static_cast<Wide>(std::numeric_limits<std::int64_t>::max()) + (coef_ < 0 ? 1 : 0);
  if (quotient > limit) out_of_range();
  return coef_ < 0 ? static_cast<std::int64_t>(Wide{0} - quotient)
                   : static_cast<std::int64_t>(quotient);
}

}  // namespace market::core
