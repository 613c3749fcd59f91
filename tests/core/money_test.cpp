/*
 * Checks money arithmetic done in 64-bit integers, with amounts in kurus, hundredths of a lira,
 * and quantities in thousandths of a unit. Input conversion comes first, then the single
 * calculations, then calc_line, which combines them for one sales line, and finally the text
 * output. Halves round away from zero throughout. Unreadable input raises std::invalid_argument
 * and a result outside 64 bits raises std::overflow_error. The tests share no state and can run in
 * any order.
 */
#include "market/core/money.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

using nlohmann::json;
namespace core = market::core;

namespace {

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

struct Conversion {
  json input;
  std::int64_t expected;
};

std::string describe(const json& v) {
  // The type name is needed because dump writes NaN and infinity as null; with it, such a number
  // can be told from a real null.
  return v.dump() + " (" + v.type_name() + ")";
}

}  // namespace

TEST(ToKurus, ReadsLiraFromTextNumbersAndIntegers) {
  // A comma makes dots mere grouping, so 1.234,56 is 123456 kurus. Without a comma a single dot is
  // the decimal point: 12.345 is 1234.5 kurus and rounds to 1235. The double -2.675 is stored
  // slightly closer to zero, yet gives -268, because its shortest decimal text counts and not its
  // binary value.
  const Conversion cases[] = {
      {"12,50", 1250},
      {"1.234,56", 123456},
      {"1 234,5", 123450},
      {"12.50", 1250},
      {"12.345", 1235},
      {12.5, 1250},
      {7, 700},
      {"700", 70000},
      {nullptr, 0},
      {"", 0},
      {"  3,5\t", 350},
      {"-12,345", -1235},
      {"-0,005", -1},
      {"0,004", 0},
      {",5", 50},
      {"5,", 500},
      {"1.234.567,8", 123456780},
      {0.1, 10},
      {10.1, 1010},
      {1e-5, 0},
      {-2.675, -268},
      {"1e3", 100000},
      {"+2", 200},
      {json(42u), 4200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::to_kurus(c.input), c.expected) << describe(c.input);
  }
}

TEST(ToKurus, TextOverloadTakesPlainStrings) {
  const std::string text = "1.234,56";
  EXPECT_EQ(core::to_kurus(text), 123456);
  EXPECT_EQ(core::to_kurus("9,99"), 999);
}

TEST(ToQty, ReadsUnitsFromTextNumbersAndIntegers) {
  // The dot is always a decimal point here, so 1.234 means 1234 thousandths. 0,0005 is half a
  // thousandth and rounds up to 1, while 0,0004 gives 0.
  const Conversion cases[] = {
      {"1,5", 1500},   {0.25, 250},   {2, 2000},     {"0,0004", 0},   {"0,0005", 1},
      {"-0,0005", -1}, {nullptr, 0},  {"", 0},       {" 1.5 ", 1500}, {"1.234", 1234},
      {1.0005, 1001},  {"0.0015", 2}, {-1.5, -1500}, {"3", 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::to_qty(c.input), c.expected) << describe(c.input);
  }
}

TEST(MoneyConversions, RefuseTextThatIsNotADecimalNumber) {
  const char* both[] = {"abc", "12a", "NaN", "nan", "inf",  "-inf",  "Infinity", "1..2",
                        ".",   "-",   "1e",  "e5",  "0x10", "1_000", "   ",      "12,5,0"};
  // Words such as inf and nan, hexadecimal digits and underscores are accepted by some number
  // parsers, so both conversions must turn them down themselves.
  for (const char* text : both) {
    EXPECT_THROW(core::to_kurus(json(text)), std::invalid_argument) << text;
    EXPECT_THROW(core::to_qty(json(text)), std::invalid_argument) << text;
  }
  // Grouping belongs to money only: the same text is 1234.5 lira for to_kurus but an error for
  // to_qty. Two dots without a comma fail even for money, as neither can be taken as the decimal
  // point.
  EXPECT_THROW(core::to_qty(json("1.234,5")), std::invalid_argument);
  EXPECT_EQ(core::to_kurus(json("1.234,5")), 123450);
  EXPECT_THROW(core::to_qty(json("1 5")), std::invalid_argument);
  EXPECT_THROW(core::to_kurus(json("1.234.5")), std::invalid_argument);
}

TEST(MoneyConversions, RefuseValuesThatAreNotNumbers) {
  const json values[] = {true, json::array({1}), json::object({{"a", 1}}),
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()};
  for (const auto& v : values) {
    EXPECT_THROW(core::to_kurus(v), std::invalid_argument) << describe(v);
    EXPECT_THROW(core::to_qty(v), std::invalid_argument) << describe(v);
  }
}

TEST(MoneyConversions, RefuseResultsBeyondSixtyFourBits) {
  // Whole numbers are lira, so they are multiplied by 100 and MAX / 10 no longer fits.
  // 92233720368547758.08 is exactly one kurus above MAX.
  const json values[] = {MAX / 10, json(std::numeric_limits<std::uint64_t>::max()),
                         1e300,    "92233720368547758.08",
                         "1e30",   "123456789012345678901234567890123456789012"};
  for (const auto& v : values) {
    EXPECT_THROW(core::to_kurus(v), std::overflow_error) << describe(v);
  }
  EXPECT_EQ(core::to_kurus(json("92233720368547758.07")), MAX);
  // The negative range reaches one further than the positive one, so the amount refused above is
  // valid with a minus sign.
  EXPECT_EQ(core::to_kurus(json("-92233720368547758.08")), MIN);
  // Quantities are multiplied by 1000, so their limit is ten times lower than that of lira
  // amounts.
  EXPECT_THROW(core::to_qty(json(MAX / 100)), std::overflow_error);
}

TEST(MoneyConversions, IgnoreLeadingAndTrailingZerosBeyondThePrecision) {
  // The size of the value counts, not the length of the text: long runs of zeros must not trigger
  // the overflow error.
  EXPECT_EQ(core::to_kurus(json("0000000000000000000000000000000000000000012,5")), 1250);
  EXPECT_EQ(core::to_qty(json("1,50000000000000000000000000000000000000000000")), 1500);
  EXPECT_EQ(core::to_qty(json("0,00000000000000000000000000000000000000000001")), 0);
}

TEST(MulPrice, RoundsHalfAwayFromZero) {
  struct Case {
    std::int64_t price, qty, expected;
  };
  // The product is divided by 1000 because quantities are thousandths: 3 * 1500 = 4500 gives 4.5
  // and rounds to 5, and -4.5 gives -5. 499 thousandths of one kurus stay below half and give 0.
  const Case cases[] = {
      {1, 500, 1},  {-1, 500, -1},  {1, 499, 0},      {-1, 499, 0},         {1250, 1500, 1875},
      {3, 1500, 5}, {-3, 1500, -5}, {333, 1500, 500}, {1250, -1500, -1875}, {0, 123, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::mul_price(c.price, c.qty), c.expected) << c.price << " x " << c.qty;
  }
}

TEST(MulPrice, KeepsExactProductsBeyondSixtyFourBitsAndRefusesResultsThatAreNot) {
  // The intermediate product exceeds 64 bits but the result does not.
  EXPECT_EQ(core::mul_price(MAX / 1000 * 1000, 1000), MAX / 1000 * 1000);
  EXPECT_EQ(core::mul_price(4'000'000'000'000'000'000, 2000), 8'000'000'000'000'000'000);
  EXPECT_THROW(core::mul_price(MAX, 2000), std::overflow_error);
  // MIN * MIN is 2^126, which a signed 128-bit product can hold; the quotient by 1000 is what
  // leaves the 64-bit range.
  EXPECT_THROW(core::mul_price(MIN, MIN), std::overflow_error);
}

TEST(Pct, UsesThePercentageAsWrittenAndRoundsOnce) {
  struct Case {
    std::int64_t amount;
    double rate;
    std::int64_t expected;
  };
  // The rate counts as its decimal text: 0.15 percent of 1000 is 1.5 and rounds to 2, although the
  // double nearest to 0.15 lies slightly below it and would lead to 1.
  const Case cases[] = {
      {1875, 10, 188},   {-1875, 10, -188}, {1000, 10.1, 101}, {5, 10, 1},        {-5, 10, -1},
      {4, 10, 0},        {1000, 0.05, 1},   {200, 0.25, 1},    {1000, -10, -100}, {1005, 50, 503},
      {100, 33.333, 33}, {0, 99, 0},        {1000, 0.15, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::pct(c.amount, c.rate), c.expected) << c.amount << " at " << c.rate;
  }
  EXPECT_THROW(core::pct(100, std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(core::pct(MAX, 200), std::overflow_error);
}

TEST(KdvOfGross, ComputesTheVatContainedInAGrossAmount) {
  struct Case {
    std::int64_t gross, rate, expected;
  };
  // The tax is gross * rate / (100 + rate), since the gross already contains it: 1000 * 20 / 120 =
  // 166.67 gives 167. A negative rate yields 0. For MAX the product exceeds 64 bits, but the
  // result MAX / 6 fits.
  const Case cases[] = {
      {1000, 20, 167},   {1000, 10, 91},     {1000, 1, 10},   {1000, 0, 0},
      {-1000, 20, -167}, {1000, -5, 0},      {1687, 10, 153}, {60, 20, 10},
      {66, 10, 6},       {MAX, 20, MAX / 6}, {3, 20, 1},      {-3, 20, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::kdv_of_gross(c.gross, c.rate), c.expected) << c.gross << " at " << c.rate;
  }
}

TEST(CalcLine, FollowsTheWorkedExample) {
  // Each step uses the rounded result before it: 10 percent of 1875 is 187.5, so 188; 1875 - 188 =
  // 1687; the tax in that is 153; 1687 - 153 = 1534. The parts therefore add up exactly.
  EXPECT_EQ(
      core::calc_line(1250, 1500, 10, 10),
      (core::LineAmounts{.gross = 1875, .discount = 188, .total = 1687, .kdv = 153, .net = 1534}));
}

TEST(CalcLine, WithoutDiscountComputesNoPercentageEvenForAHugeGross) {
  const auto line = core::calc_line(MAX, 1000, 0, 0);
  EXPECT_EQ(line, (core::LineAmounts{MAX, 0, MAX, 0, MAX}));
  // Negative zero counts as no discount. A rate of -10 instead adds to the gross, so the total
  // passes MAX and the next call throws.
  EXPECT_EQ(core::calc_line(MAX, 1000, -0.0, 0).discount, 0);
  EXPECT_THROW(core::calc_line(MAX, 1000, -10, 0), std::overflow_error);
}

TEST(CalcLine, HandlesReturnsAndNegativeDiscounts) {
  EXPECT_EQ(core::calc_line(1250, -1500, 10, 10),
            (core::LineAmounts{-1875, -188, -1687, -153, -1534}));
  // A negative discount is a surcharge: 1000 + 100 = 1100, of which 1100 * 20 / 120 = 183 is tax.
  EXPECT_EQ(core::calc_line(1000, 1000, -10, 20), (core::LineAmounts{1000, -100, 1100, 183, 917}));
}

TEST(VadeliPrice, AddsSimpleMonthlyInterest) {
  struct Case {
    std::int64_t pesin;
    double rate;
    std::int64_t months, expected;
  };
  // Interest is simple, not compound: 3 percent over 2 months adds 6 percent, giving 106000 and
  // not 106090. A rate or month count of zero or less leaves the price as it is. Rounding happens
  // once at the end: 999 * 1.075 = 1073.925 gives 1074.
  const Case cases[] = {
      {100000, 3, 2, 106000},  {100000, 0, 6, 100000},  {100000, 3, 0, 100000},
      {100000, 3, -2, 100000}, {100000, -3, 2, 100000}, {999, 2.5, 3, 1074},
      {1001, 0.1, 5, 1006},    {-1001, 0.1, 5, -1006},  {12345, 1.1, 12, 13975},
      {1000, 0.15, 1, 1002},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::vadeli_price(c.pesin, c.rate, c.months), c.expected)
        << c.pesin << " at " << c.rate << " for " << c.months;
  }
  EXPECT_THROW(core::vadeli_price(MAX, 50, 12), std::overflow_error);
}

TEST(FmtTl, WritesLiraWithDotGroupsAndTwoKurusDigits) {
  struct Case {
    std::int64_t kurus;
    const char* text;
  };
  // -5 needs its sign written separately, because its whole lira part is 0 and would lose the
  // minus. MIN has no positive counterpart in 64 bits, so simply negating it would overflow.
  const Case cases[] = {
      {0, "0,00 ₺"},
      {123456, "1.234,56 ₺"},
      {-5, "-0,05 ₺"},
      {-123456, "-1.234,56 ₺"},
      {100000000, "1.000.000,00 ₺"},
      {99999, "999,99 ₺"},
      {100000, "1.000,00 ₺"},
      {10, "0,10 ₺"},
      {MAX, "92.233.720.368.547.758,07 ₺"},
      {MIN, "-92.233.720.368.547.758,08 ₺"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::fmt_tl(c.kurus), c.text) << c.kurus;
  }
}
