#pragma once

#include <cstdint>
#include <string_view>

namespace market::core {

// How a value that lies between two integers becomes one of them.
enum class Rounding {
  half_away_from_zero,  // 2.5 -> 3, -2.5 -> -3
  half_even,            // 2.5 -> 2, 3.5 -> 4, -2.5 -> -2
};

// An exact decimal number: an integer coefficient times a power of ten. It exists so that
// amounts typed by people and percentages can be combined with integer money without ever
// passing through binary floating point.
//
// The coefficient holds up to 38 significant digits. Every operation either gives the exact
// result or throws std::overflow_error; nothing wraps and nothing is rounded except by
// `round` and `round_div`.
class Decimal {
 public:
  static Decimal of(std::int64_t value);

  // Reads decimal text: an optional sign, digits with at most one ".", where either side of
  // the point may be empty but not both, then optionally an exponent ("e" or "E", an
  // optional sign, digits). Nothing else is accepted: no blanks, no thousands separators,
  // no "NaN" or "inf". Throws std::invalid_argument for text of any other shape and
  // std::overflow_error for more significant digits than the coefficient holds.
  static Decimal parse(std::string_view text);

  // The decimal written by the shortest text that reads back as `value`, so 10.1 is exactly
  // 10.1 and not the nearest binary fraction. Throws std::invalid_argument for NaN and
  // infinities.
  static Decimal of_double(double value);

  Decimal operator+(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;

  // This value times 10^digits (digits may be negative); exact and cheap.
  Decimal shifted(int digits) const;

  // This value rounded to an integer. Throws std::overflow_error when the result does not
  // fit in 64 bits.
  std::int64_t round(Rounding rule) const;

  // This value divided by `divisor` (which must be above 0) and rounded to an integer, with
  // one rounding at the end. Throws std::overflow_error when the result does not fit in
  // 64 bits and std::invalid_argument for a divisor not above 0.
  std::int64_t round_div(std::int64_t divisor, Rounding rule) const;

 private:
  Decimal(__int128 coefficient, std::int64_t exponent);

  // value = coef_ * 10^exp_
  __int128 coef_;
  std::int64_t exp_;
};

}  // namespace market::core
