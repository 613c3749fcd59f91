/*
 * Checks how loosely typed JSON values of a sale become integers, quantities and percentages, and
 * how a quantity is written as text. The readers take numbers as well as text, and refuse bad
 * input with a message that starts with the label the caller passes. The cases mark the borders
 * between a value, no value and a refusal.
 */
#include "market/services/trade/sale_input.hpp"

#include <gtest/gtest.h>

#include "tests/support/refusals.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Fractions are cut towards zero, so -12.99 gives -12 and not -13. Null and blank text mean no
// value, which differs from zero.
TEST(IntegerOrNone, ReadsIntegersCutsFractionsAndTakesIntegerText) {
  const struct {
    json value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {1250, 1250},
      {-3, -3},
      {12.99, 12},
      {-12.99, -12},
      {" 1500 ", 1500},

      {"-7", -7},
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {9223372036854775807LL, 9223372036854775807LL},
  };
  for (const auto& c : cases) EXPECT_EQ(integer_or_none(c.value, "Fiyat"), c.expected) << c.value;
}

// Text is read more strictly than numbers: the number 12.99 is cut to 12, but the text "12.5" is
// refused. Values beyond the signed 64-bit range are refused rather than wrapped.
TEST(IntegerOrNone, RefusesWhatIsNotAIntegerOrNoneNamingTheValue) {
  for (const json& value :
       {json("12.5"), json("12,5"), json("abc"), json(true), json::array(), json::object(),
        json(18446744073709551615ULL), json(1e300), json("99999999999999999999")}) {
    test::expect_refused([&] { integer_or_none(value, "Fiyat"); }, "Fiyat geçerli bir sayı değil");
  }
}

// A quantity is scaled to thousandths, "1,5" giving 1500, while a percentage keeps its value. Null
// reads as 0 in both.
TEST(QuantityAndPercentage, ReadNumbersAndTextAsTheirCoreReaders) {
  EXPECT_EQ(quantity_of("1,5", "Çay: miktar"), 1500);
  EXPECT_EQ(quantity_of(2, "Çay: miktar"), 2000);
  EXPECT_EQ(quantity_of(nullptr, "Çay: miktar"), 0);
  EXPECT_EQ(percentage_of(" 10.5 ", "Çay: indirim oranı"), 10.5);
  EXPECT_EQ(percentage_of(nullptr, "Çay: indirim oranı"), 0);
}

// Text mixing both separators, such as "1.234,5", is refused instead of guessed at.
TEST(QuantityAndPercentage, RefuseWhatIsNoFiniteNumberOrLiesBeyond64Bits) {
  for (const json& value : {json("abc"), json("1.234,5"), json::array({1}), json(true), json(1e300),
                            json("1e400"), json(-1e300)}) {
    test::expect_refused([&] { quantity_of(value, "Çay: miktar"); },
                         "Çay: miktar geçerli bir sayı değil");
  }
  for (const json& value :
       {json("x"), json("inf"), json("nan"), json("1e999"), json::array({1}), json::object()}) {
    test::expect_refused([&] { percentage_of(value, "Çay: indirim oranı"); },
                         "Çay: indirim oranı geçerli bir sayı değil");
  }
}

// Six significant digits are kept: 1234567 thousandths are 1234.567 and become "1234.57". From a
// million units on the exponent form appears, so the text cannot be turned back into the exact
// quantity.
TEST(UnitsText, WritesQuantitiesInTheShortestGeneralForm) {
  const struct {
    std::int64_t qty;
    const char* text;
  } cases[] = {{2000, "2"},
               {1500, "1.5"},
               {250, "0.25"},
               {1, "0.001"},
               {0, "0"},
               {-1000, "-1"},
               {1234567, "1234.57"},
               {123456789, "123457"},
               {1234567890, "1.23457e+06"}};
  for (const auto& c : cases) EXPECT_EQ(units_text(c.qty), c.text) << c.qty;
}

}  // namespace
}  // namespace market::services
