/*
 * Decimal numbers are parsed, added, multiplied and shifted by powers of ten without loss, then
 * rounded to a 64-bit integer in one final step. Tables run the same inputs through both tie
 * rules, so a difference between the two columns marks a tie. The remaining tests fix which texts
 * are refused and where a value too large must throw.
 */
#include "market/core/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

using market::core::Decimal;
using market::core::Rounding;

namespace {

constexpr auto AWAY = Rounding::half_away_from_zero;
constexpr auto EVEN = Rounding::half_even;

}  // namespace

TEST(Decimal, RoundsTiesAwayFromZeroOrToEven) {
  struct Case {
    const char* text;
    std::int64_t away, even;
  };
  // Only exact halves differ: 2.5 gives 3 or 2, but 3.5 gives 4 under both rules because 4 is
  // even. 25e-1 is 2.5 again, written with an exponent.
  const Case cases[] = {
      {"2.5", 3, 2},   {"3.5", 4, 4},     {"-2.5", -3, -2}, {"-3.5", -4, -4},    {"0.5", 1, 0},
      {"-0.5", -1, 0}, {"2.4999", 2, 2},  {"2.5001", 3, 3}, {"-2.5001", -3, -3}, {"7", 7, 7},
      {"0", 0, 0},     {"1e2", 100, 100}, {"25e-1", 3, 2},  {"+.5", 1, 0},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.text);
    EXPECT_EQ(d.round(AWAY), c.away) << c.text;
    EXPECT_EQ(d.round(EVEN), c.even) << c.text;
  }
}

TEST(Decimal, DividesExactlyAndRoundsOnce) {
  struct Case {
    std::int64_t value, divisor, away, even;
  };
  // 4985 / 10 is 498.5, a tie that goes to 499 or to the even 498; 4995 / 10 is 499.5 and both
  // rules give 500.
  const Case cases[] = {
      {4995, 10, 500, 500}, {4985, 10, 499, 498}, {-4985, 10, -499, -498},
      {1, 3, 0, 0},         {2, 3, 1, 1},         {3, 2, 2, 2},
      {5, 2, 3, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decimal::of(c.value).round_div(c.divisor, AWAY), c.away) << c.value;
    EXPECT_EQ(Decimal::of(c.value).round_div(c.divisor, EVEN), c.even) << c.value;
  }
  EXPECT_THROW(Decimal::of(1).round_div(0, AWAY), std::invalid_argument);
  // A quotient far below one half must come out as 0 and not fail because of its many decimal
  // places.
  EXPECT_EQ(Decimal::parse("1e-60").round_div(7, AWAY), 0);
}

TEST(Decimal, ReadsDoublesThroughTheirShortestText) {
  // The binary value nearest 0.15 lies just below it; read as written it is a tie.
  EXPECT_EQ(Decimal::of_double(0.15).shifted(1).round(AWAY), 2);
  // The double lies just below 2.675, so its binary value would round to 267; the shortest text
  // gives the tie 267.5 and so 268.
  EXPECT_EQ(Decimal::of_double(2.675).shifted(2).round(AWAY), 268);
  EXPECT_EQ(Decimal::of_double(1e-5).shifted(5).round(AWAY), 1);
  EXPECT_EQ(Decimal::of_double(1e15).round(AWAY), 1'000'000'000'000'000);
  EXPECT_EQ((Decimal::of_double(0.1) + Decimal::of_double(0.2)).shifted(1).round(EVEN), 3);
  EXPECT_THROW(Decimal::of_double(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(Decimal::of_double(-std::numeric_limits<double>::infinity()), std::invalid_argument);
}

TEST(Decimal, RefusesEveryOtherShape) {
  // Spaces, decimal commas, exponents without digits and digits outside ASCII are refused, so
  // callers must trim and normalise text first.
  const char* texts[] = {"",    " 1",       "1 ",   "1,5", "1.2.3", ".",       "+",
                         "-",   "--1",      "1e",   "1e+", "e1",    "1.5e2.0", "NaN",
                         "inf", "Infinity", "0x1f", "1_0", "١"};
  for (const char* text : texts) {
    EXPECT_THROW(Decimal::parse(text), std::invalid_argument) << text;
  }
}

TEST(Decimal, RefusesWhatDoesNotFitInsteadOfWrapping) {
  const auto max = std::numeric_limits<std::int64_t>::max();
  const auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(Decimal::of(max).round(AWAY), max);
  EXPECT_EQ(Decimal::of(min).round(AWAY), min);
  EXPECT_THROW((Decimal::of(max) + Decimal::of(1)).round(AWAY), std::overflow_error);
  EXPECT_THROW(Decimal::of(min).shifted(1).round(AWAY), std::overflow_error);
  // No round() call follows, so the multiplication itself has to throw.
  EXPECT_THROW(Decimal::of(max) * Decimal::of(max) * Decimal::of(max), std::overflow_error);
  EXPECT_THROW(Decimal::parse("1e400").round(AWAY), std::overflow_error);
  EXPECT_THROW(Decimal::parse("999999999999999999999999999999999999999"), std::overflow_error);
  // Here the exponent alone is too large for 64 bits.
  EXPECT_THROW(Decimal::parse("1e99999999999999999999"), std::overflow_error);
  // Huge exponents on zero are still zero.
  EXPECT_EQ(Decimal::parse("0e99999999999999999999").round(AWAY), 0);
  // The product exceeds 64 bits on the way, the result does not.
  EXPECT_EQ((Decimal::of(max) * Decimal::of(1000)).round_div(1000, AWAY), max);
}
