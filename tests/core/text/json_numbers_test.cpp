/*
 * Checks how numbers are read from loosely typed JSON, where null counts as 0 and numeric text is
 * accepted with blanks around it.
 */
#include "market/core/text/json_numbers.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace market::core {
namespace {

using nlohmann::json;

// The largest 64-bit value must come back exactly, so it cannot pass through a double, which would
// round it up to 2^63.
TEST(JsonNumbers, AnIntegerPartIsCutTowardsZero) {
  const struct {
    json value;
    std::int64_t expected;
  } cases[] = {
      {nullptr, 0}, {7, 7},     {-7, -7},        {7.9, 7},
      {-7.9, -7},   {"12", 12}, {" -12\t", -12}, {9223372036854775807LL, 9223372036854775807LL},
      {0.999, 0}};
  for (const auto& c : cases) EXPECT_EQ(integer_part(c.value), c.expected) << c.value;
}

// The exception type tells the causes apart: invalid_argument for what is not an integer,
// overflow_error for one outside the signed 64-bit range. The text "12.5" is refused although the
// number 7.9 is cut.
TEST(JsonNumbers, AnythingElseIsNotAnInteger) {
  for (const json& value : {json("12,5"), json("12.5"), json(""), json("1 2"), json(true),
                            json::array(), json::object(), json(std::nan(""))}) {
    EXPECT_THROW(integer_part(value), std::invalid_argument) << value;
  }
  for (const json& value :
       {json(1e300), json(-1e19), json(18446744073709551615ULL), json("99999999999999999999")}) {
    EXPECT_THROW(integer_part(value), std::overflow_error) << value;
  }
}

TEST(JsonNumbers, ANumberIsReadFromANumberOrItsText) {
  EXPECT_EQ(number_of(nullptr), 0);
  EXPECT_EQ(number_of(3), 3);
  EXPECT_EQ(number_of(32.75), 32.75);
  EXPECT_EQ(number_of(" 32.75 "), 32.75);
  EXPECT_TRUE(std::isinf(number_of("inf")));
  for (const json& value : {json("32,75"), json("otuz"), json(""), json(false), json::array()}) {
    EXPECT_THROW(number_of(value), std::invalid_argument) << value;
  }
}

}  // namespace
}  // namespace market::core
