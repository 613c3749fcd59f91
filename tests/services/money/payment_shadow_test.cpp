/*
 * Checks the conversion of a kuruş amount into another currency by dividing it by a rate. The rate
 * is read as its shortest decimal text, so the division is exact before the one rounding step.
 */
#include "market/services/money/payments/payment_shadow.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace market::services {
namespace {

TEST(ShadowAmount, DividesByTheRateExactlyAndRoundsHalfToEven) {
  // 5 / 2.0 is 2.5 and goes to 2, 7 / 2.0 is 3.5 and goes to 4; a negative amount rounds like its
  // positive twin.
  const struct {
    std::int64_t kurus;
    double rate;
    std::int64_t expected;
  } cases[] = {
      {65000, 32.5, 2000},
      {-65000, 32.5, -2000},
      {1000, 1.0, 1000},
      {5, 2.0, 2},
      {7, 2.0, 4},
      {-5, 2.0, -2},
      {1, 3.0, 0},
      {2, 3.0, 1},
      {100, 0.5, 200},
      {33730, 32.1234, 1050},
      {1234567, 1e-3, 1234567000},
      {123, 1e20, 0},
      // 0.1 as a binary fraction is a little above 0.1; read as its shortest text it is exact.
      {5, 0.1, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shadow_amount(c.kurus, c.rate), c.expected) << c.kurus << " / " << c.rate;
  }
}

TEST(ShadowAmount, RefusesARateThatCannotBeDividedBy) {
  // NaN fails every ordered comparison, so a plain test for rate <= 0 would let it through.
  for (double rate : {0.0, -32.5, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(shadow_amount(1000, rate), std::invalid_argument) << rate;
  }
}

}  // namespace
}  // namespace market::services
