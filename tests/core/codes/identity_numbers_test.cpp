/*
 * Tests the validators for Turkish identity and tax numbers, the GS1 check digit with the barcode
 * validators built on the same rule, and the generator of in-shop EAN-13 codes. Validators answer
 * false for bad text, while the check digit functions throw. The generator is tested alone first,
 * then through new_internal_ean13, which asks a callback whether a candidate is taken and gives up
 * after a fixed number of tries.
 */
#include "market/core/codes/identity_numbers.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "market/core/errors.hpp"

namespace codes = market::core::codes;

namespace {

struct Verdict {
  const char* text;
  bool valid;
};

}  // namespace

TEST(IdentityNumber, AcceptsOnlyElevenDigitsWithBothCheckDigitsRight) {
  // In 10000000146 the digits in odd places up to the ninth add up to 2 and those in even places
  // to 0, so the tenth is (2 * 7 - 0) mod 10 = 4. The eleventh is the sum of the first ten, 6.
  const Verdict cases[] = {
      {"10000000146", true},
      {" 10000000146\t", true},  // surrounding white space is ignored
      {"19090909018", true},     // weighted difference −29: tenth digit 1 by floor modulo
      {"10000000147", false},    // eleventh digit wrong
      {"10000000156", false},    // tenth digit wrong
      {"01000000146", false},    // leading zero
      {"00000000000", false},    // all zeros fit both checks, but start with 0
      {"1000000014", false},     // ten digits
      {"100000001460", false},   // twelve digits
      {"1000000014a", false},    // a letter
      {"10000 000146", false},   // inner space
      {"", false},
      {"   ", false},
      {"١٠٠٠٠٠٠٠١٤٦", false},  // Arabic-Indic digits are no decimal digits here
  };
  for (const auto& c : cases) EXPECT_EQ(codes::valid_tc(c.text), c.valid) << c.text;
}

TEST(IdentityNumber, NegativeWeightedDifferenceNeedsFloorModulo) {
  // With a truncating remainder the tenth digit would have to be −9; every other digit in
  // that place is refused.
  for (char tenth = '0'; tenth <= '9'; ++tenth) {
    std::string number = "190909090" + std::string(1, tenth);
    // The eleventh digit is recomputed to fit each candidate, so the tenth alone decides. The odd
    // places give 1 * 7, the even ones 36, and -29 modulo 10 is 1 when rounded down.
    number += static_cast<char>('0' + (1 + 36 + (tenth - '0')) % 10);
    EXPECT_EQ(codes::valid_tc(number), tenth == '1') << number;
  }
}

TEST(TaxNumber, AcceptsOnlyTenDigitsWithTheRightCheckDigit) {
  // A leading zero is allowed here, unlike in the identity number. In 1234567890 each of the first
  // nine digits plus 10 minus its place makes 10, so each adds 0 and the check digit is 0.
  const Verdict cases[] = {
      {"1234567890", true},  {"0000000001", true}, {"9999999994", true},   {"0123456789", true},
      {"9876543217", true},  {"1111111114", true}, {" 1234567890 ", true}, {"1234567891", false},
      {"0000000000", false}, {"123456789", false}, {"12345678901", false}, {"12345678x0", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(codes::valid_vkn(c.text), c.valid) << c.text;
}

TEST(CheckDigit, FollowsTheGs1ModuloTenRule) {
  struct Case {
    const char* digits;
    char check;
  };
  // Weights 3 and 1 alternate from the right, so one rule serves every length and a leading zero
  // changes nothing. For 9638507 the sum is 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, and 4 brings it to
  // 90.
  const Case cases[] = {
      {"869000000001", '2'},   // EAN-13
      {"000000000000", '0'},   // a sum that is a multiple of 10 gives 0, never 10
      {"400638133393", '1'},   // EAN-13
      {"9638507", '4'},        // EAN-8
      {"03600029145", '2'},    // UPC-A
      {"0869000000001", '2'},  // GTIN-14
      {"270012301250", '5'},
  };
  for (const auto& c : cases) EXPECT_EQ(codes::gs1_check_digit(c.digits), c.check) << c.digits;
  EXPECT_EQ(codes::ean13_check("869000000001"), "2");
  EXPECT_EQ(codes::ean13_check("000000000000"), "0");
}

// gs1_check_digit takes any number of digits except none; ean13_check insists on exactly twelve,
// so a complete 13-digit code is refused too.
TEST(CheckDigit, RefusesTextThatIsNotDigits) {
  EXPECT_THROW(codes::gs1_check_digit(""), std::invalid_argument);
  EXPECT_THROW(codes::gs1_check_digit("12a4"), std::invalid_argument);
  EXPECT_THROW(codes::ean13_check("86900000000"), std::invalid_argument);
  EXPECT_THROW(codes::ean13_check("8690000000017"), std::invalid_argument);
  EXPECT_THROW(codes::ean13_check("86900000000x"), std::invalid_argument);
}

// These validators do not trim, unlike the ones for identity and tax numbers: a leading space
// makes the code invalid.
TEST(BarcodeValidation, NeedsTheExactLengthAndCheckDigit) {
  EXPECT_TRUE(codes::valid_ean13("8690000000012"));
  EXPECT_TRUE(codes::valid_ean13("4006381333931"));
  EXPECT_FALSE(codes::valid_ean13("8690000000017"));
  EXPECT_FALSE(codes::valid_ean13(" 8690000000012"));
  EXPECT_FALSE(codes::valid_ean13("869000000001"));
  EXPECT_FALSE(codes::valid_ean13("96385074"));

  EXPECT_TRUE(codes::valid_ean8("96385074"));
  EXPECT_FALSE(codes::valid_ean8("96385075"));
  EXPECT_FALSE(codes::valid_ean8("9638507"));

  EXPECT_TRUE(codes::valid_upca("036000291452"));
  EXPECT_FALSE(codes::valid_upca("036000291453"));
  EXPECT_FALSE(codes::valid_upca("03600029145a"));
  EXPECT_FALSE(codes::valid_upca(""));
}

TEST(InShopBarcode, IsThirteenDigitsStartingWithTwoAndPassesTheCheck) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string code = codes::internal_ean13();
    // The length is asserted first, so that reading the first character below is valid.
    ASSERT_EQ(code.size(), 13u) << code;
    EXPECT_EQ(code[0], '2') << code;
    EXPECT_TRUE(codes::valid_ean13(code)) << code;
    seen.insert(code);
  }
  EXPECT_GT(seen.size(), 490u);  // eleven random digits practically never repeat
}

TEST(NewInShopBarcode, ReturnsTheFirstCodeThatIsNotTaken) {
  int asked = 0;
  std::string last_asked;
  const std::string code = codes::new_internal_ean13([&](const std::string& candidate) {
    last_asked = candidate;
    // True means taken, so the first four candidates are refused and the fifth is free. Comparing
    // with last_asked shows that the code returned is the very one that was checked.
    return ++asked < 5;
  });
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(code, last_asked);
  EXPECT_TRUE(codes::valid_ean13(code));
}

TEST(NewInShopBarcode, GivesUpAfterTwentyCollisions) {
  int asked = 0;
  try {
    codes::new_internal_ean13([&](const std::string&) {
      ++asked;
      return true;
    });
    // Reached only if a code is returned although every candidate was reported as taken.
    FAIL() << "expected a business error";
  } catch (const market::core::BizError& e) {
    EXPECT_EQ(e.msg, "Barkod üretilemedi");
    EXPECT_EQ(e.code, "hata");
    EXPECT_EQ(e.status, 400);
  }
  // Counted after the catch, so it covers the whole run: exactly twenty questions before the
  // error.
  EXPECT_EQ(asked, 20);
}
