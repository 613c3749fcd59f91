/*
 * Pins down how a 13-digit scale barcode is read as a PLU plus a weight or an amount. Loose JSON
 * goes through settings_from, which fills gaps with defaults, and the resulting Settings steer
 * parse_label, which gives a label or nothing. Table tests cover both steps, and a random run
 * looks for codes that upset the parser. The last tests take the helpers on their own: same_plu
 * compares two PLU texts, and qty_for_amount turns an amount and a unit price into a quantity.
 */
#include "market/core/codes/scale_label.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>

using nlohmann::json;
namespace scale = market::core::scale;

namespace {

// Turns a refused code into JSON null, so accepted and refused codes can be checked with one
// comparison. The settings pass through settings_from, so each case also runs the conversion from
// raw JSON.
json label_of(const std::string& code, const json& terazi = nullptr) {
  const auto label = scale::parse_label(code, scale::settings_from(terazi));
  return label ? json(*label) : json(nullptr);
}

}  // namespace

// Numbers may arrive as text or as fractions: " 4800 " is read as 4800 and 4.7 is cut to 4. A
// value that cannot be read or does not fit, such as 1e300 or "99999999999", gives the default.
// The two keys differ below zero: a PLU length of -3 becomes 5, while a baud of -1 is passed on.
TEST(ScaleSettings, MissingNullOrUnreadableKeysTakeTheDefaults) {
  struct Case {
    json terazi;
    int plu_len;
    int baud;
  };
  const Case cases[] = {
      {nullptr, 5, 9600},
      {json::array(), 5, 9600},
      {{{"plu_len", 4}, {"baud", 19200}}, 4, 19200},
      {{{"plu_len", "6"}, {"baud", " 4800 "}}, 6, 4800},
      {{{"plu_len", 4.7}, {"baud", 2400.0}}, 4, 2400},
      {{{"plu_len", 0}, {"baud", 0}}, 5, 9600},
      {{{"plu_len", ""}, {"baud", ""}}, 5, 9600},
      {{{"plu_len", nullptr}, {"baud", nullptr}}, 5, 9600},
      {{{"plu_len", -3}, {"baud", -1}}, 5, -1},  // the serial layer refuses the speed
      {{{"plu_len", "abc"}, {"baud", true}}, 5, 9600},
      {{{"plu_len", 1e300}, {"baud", "99999999999"}}, 5, 9600},
      {{{"plu_len", json(18446744073709551615u)}, {"baud", json(19200u)}}, 5, 19200},
  };
  for (const auto& c : cases) {
    const scale::Settings s = scale::settings_from(c.terazi);
    // The dumped JSON names the failing row, since these cases carry no description.
    EXPECT_EQ(s.plu_len, c.plu_len) << c.terazi.dump();
    EXPECT_EQ(s.baud, c.baud) << c.terazi.dump();
  }
  const scale::Settings defaults = scale::settings_from(nullptr);
  EXPECT_EQ(defaults.prefixes, "27,28,29");
  EXPECT_EQ(defaults.mode, "agirlik");
  EXPECT_EQ(defaults.port, "");
  EXPECT_EQ(defaults.request, "");

  const scale::Settings texts = scale::settings_from(
      {{"prefixes", "2"}, {"mode", "tutar"}, {"port", "/dev/ttyUSB0"}, {"request", "W"}});
  EXPECT_EQ(texts.prefixes, "2");
  EXPECT_EQ(texts.mode, "tutar");
  EXPECT_EQ(texts.port, "/dev/ttyUSB0");
  EXPECT_EQ(texts.request, "W");
  // Wrong type and empty text are not the same here. The number 27 falls back to the default list,
  // while an empty string is kept and later matches no code at all.
  EXPECT_EQ(scale::settings_from({{"prefixes", 27}}).prefixes, "27,28,29");
  EXPECT_EQ(scale::settings_from({{"prefixes", ""}}).prefixes, "");
}

// With the defaults, 2700123012505 splits into prefix 27, PLU 00123, value 01250 and check digit
// 5. A four-digit PLU moves the border, so the value becomes 301250. The prefixes are tried in the
// order listed, so ",2,27" takes 2 and reads the PLU as 70012. When prefix and PLU use up the
// code, the PLU is cut at its end and the value is 0.
TEST(ScaleLabel, ReadsPluAndValueAsConfigured) {
  struct Case {
    const char* what;
    std::string code;
    json terazi;
    json expected;
  };
  const Case cases[] = {
      {"defaults: weight in grams",
       "2700123012505",
       nullptr,
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"qty", 1250}}},
      {"amount mode",
       "2700123012505",
       {{"mode", "tutar"}},
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"amount", 1250}}},
      {"other modes weigh",
       "2700123012505",
       {{"mode", "TUTAR"}},
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"qty", 1250}}},
      {"four-digit PLU",
       "2700123012505",
       {{"plu_len", 4}},
       {{"plu", "0012"}, {"plu_int", 12}, {"raw", "2700123012505"}, {"qty", 301250}}},
      {"one-digit prefix",
       "2700123012505",
       {{"prefixes", "2"}},
       {{"plu", "70012"}, {"plu_int", 70012}, {"raw", "2700123012505"}, {"qty", 301250}}},
      {"surrounding white space",
       " 2700123012505\t",
       nullptr,
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"qty", 1250}}},
      {"pieces are trimmed",
       "2900123012509",
       {{"prefixes", "28, 29"}},
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2900123012509"}, {"qty", 1250}}},
      {"first listed prefix wins",
       "2700123012505",
       {{"prefixes", ",2,27"}},
       {{"plu", "70012"}, {"plu_int", 70012}, {"raw", "2700123012505"}, {"qty", 301250}}},
      {"PLU reaching into the check digit",
       "2700123012505",
       {{"plu_len", 11}},
       {{"plu", "00123012505"}, {"plu_int", 123012505}, {"raw", "2700123012505"}, {"qty", 0}}},
      {"PLU longer than the code",
       "2700123012505",
       {{"plu_len", 1000000}},
       {{"plu", "00123012505"}, {"plu_int", 123012505}, {"raw", "2700123012505"}, {"qty", 0}}},
      {"PLU length 0 means 5",
       "2700123012505",
       {{"plu_len", 0}},
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"qty", 1250}}},
      {"negative PLU length means 5",
       "2700123012505",
       {{"plu_len", -4}},
       {{"plu", "00123"}, {"plu_int", 123}, {"raw", "2700123012505"}, {"qty", 1250}}},
      {"prefix as long as the code",
       "2700123012505",
       {{"prefixes", "2700123012505"}},
       {{"plu", ""}, {"plu_int", 0}, {"raw", "2700123012505"}, {"qty", 0}}},
  };
  // The whole object is compared, so a label holding both qty and amount, or any extra key, fails
  // too.
  for (const auto& c : cases) EXPECT_EQ(label_of(c.code, c.terazi), c.expected) << c.what;
}

// Each code breaks one rule. 2700123012506 differs from the valid code only in its check digit,
// while 8690000000012 has a correct check digit and fails on its prefix alone. Blank pieces of the
// prefix list are skipped; if an empty piece counted as a prefix, it would match every code.
TEST(ScaleLabel, AnythingElseIsNoLabel) {
  struct Case {
    const char* what;
    std::string code;
    json terazi;
  };
  const Case cases[] = {
      {"wrong check digit", "2700123012506", nullptr},
      {"no configured prefix", "8690000000012", nullptr},
      {"prefix 28 or 29 only", "2700123012505", {{"prefixes", "28, 29"}}},
      {"empty prefix list", "2700123012505", {{"prefixes", ""}}},
      {"only commas and blanks", "2700123012505", {{"prefixes", " , ,"}}},
      {"twelve digits", "270012301250", nullptr},
      {"fourteen digits", "27001230125050", nullptr},
      {"a letter", "27001230125a5", nullptr},
      {"inner space", "270012 3012505", nullptr},
      {"empty", "", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(label_of(c.code, c.terazi), nullptr) << c.what;
}

// The fixed seed makes every run use the same 20000 codes, so a failure can be repeated.
TEST(ScaleLabel, SurvivesRandomCodes) {
  std::mt19937 random(7);
  // A one-digit prefix with a PLU length of 12 takes up all 13 digits, which leaves nothing for
  // the value.
  const json settings[] = {nullptr, {{"plu_len", 12}, {"prefixes", "2,"}}, {{"mode", "tutar"}}};
  for (int i = 0; i < 20000; ++i) {
    std::string code;
    // Lengths run from 0 to 15, on both sides of the 13 digits a label needs.
    const int length = static_cast<int>(random() % 16);
    for (int k = 0; k < length; ++k) {
      // About one character in eight is an arbitrary byte, including NUL and values above 127; the
      // others are digits, so some codes stay close to a real label.
      code += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                : static_cast<char>('0' + random() % 10);
    }
    for (const auto& terazi : settings) {
      const auto label = scale::parse_label(code, scale::settings_from(terazi));
      if (label) {
        EXPECT_EQ(label->raw, code);
        // Two different booleans mean that exactly one of the two values is set.
        EXPECT_NE(label->qty.has_value(), label->amount.has_value());
      }
    }
  }
}

// Only leading zeros are ignored, on either side. "420" and "042" differ because the zero at the
// end counts, and an empty PLU equals "00000" because nothing is left of either.
TEST(ScaleLabel, PlusMatchWhateverTheirLeadingZeros) {
  struct Case {
    const char* product;
    const char* label;
    bool same;
  };
  const Case cases[] = {
      {"42", "00042", true}, {"00042", "42", true},  {"042", "0042", true}, {"0", "000", true},
      {"", "00000", true},   {"42", "00043", false}, {"420", "042", false}, {"4200", "42", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scale::same_plu(c.product, c.label), c.same) << c.product << " ~ " << c.label;
  }
}

// The quantity is amount * 1000 / price, so 1250 at 2500 gives 500. Exact halves go to the even
// neighbour, also below zero: -5 at 2000 is -2.5 and gives -2. In the last row amount * 1000 does
// not fit in 64 bits although the result does, so the intermediate product must not wrap.
TEST(AmountLabel, QuantityIsAmountOverPriceRoundedHalfToEven) {
  struct Case {
    std::int64_t amount;
    std::int64_t price;
    std::int64_t qty;
  };
  const Case cases[] = {
      {1250, 2500, 500},
      {1, 2000, 0},  // 0.5 goes to the even 0
      {3, 2000, 2},  // 1.5 goes to the even 2
      {5, 2000, 2},  // 2.5 goes to the even 2
      {1000, 3000, 333},
      {2000, 3000, 667},
      {0, 999, 0},
      {-1250, 2500, -500},
      {1250, -2500, -500},
      {-5, 2000, -2},
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scale::qty_for_amount(c.amount, c.price), c.qty) << c.amount << " / " << c.price;
  }
  EXPECT_THROW(scale::qty_for_amount(1250, 0), std::invalid_argument);
  // Here the result itself is a thousand times the largest 64-bit value, so it is reported as an
  // error instead of being wrapped.
  EXPECT_THROW(scale::qty_for_amount(std::numeric_limits<std::int64_t>::max(), 1),
               std::overflow_error);
}
