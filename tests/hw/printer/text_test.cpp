/*
 * Tests the text pieces a receipt is built from: encoding to code page 857, amounts, quantities
 * and two-column rows. The encoder is checked against iconv as an independent source, the other
 * functions against values written out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/core/text/utf8.hpp"
#include "market/hw/printer/cp857.hpp"
#include "market/hw/printer/receipt_text.hpp"
#include "tests/support/devices/receipt_reading.hpp"

namespace market::test {
namespace {

TEST(ReceiptText, EveryCharacterIsItsCodePage857ByteAndEveryOtherOrControlOneIsAQuestionMark) {
  for (char32_t c = 0; c < 0x3000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::string text = core::utf8::encode(std::u32string(1, c));
    // Control characters are singled out because they must become question marks even where iconv
    // has a byte for them. The line feed is the one exception.
    const bool control = (c < 0x20 && c != U'\n') || (c >= 0x7F && c < 0xA0);
    const std::string expected = control ? "?" : iconv_cp857(text).value_or("?");
    // ASSERT stops at the first wrong character, which keeps one fault from producing thousands of
    // messages.
    ASSERT_EQ(hw::to_cp857(text), expected) << "U+" << std::hex << static_cast<int>(c);
  }
  EXPECT_EQ(hw::to_cp857("ĞÜŞİÖÇ ğüşıöç"), cp857("ĞÜŞİÖÇ ğüşıöç"));
  EXPECT_EQ(hw::to_cp857("12,50 \u20BA"), "12,50 ?");
}

TEST(ReceiptText, OnlyLineFeedsSurviveAsLineBreaksAndBrokenBytesBecomeQuestionMarks) {
  EXPECT_EQ(hw::to_cp857("Bir\r\nİki\nÜç\rDört"), cp857("Bir\nİki\nÜç?Dört"));
  // The literal is split because B is a hex digit and would join the escape before it. The length
  // of 7 keeps the zero byte, at which a plain C string would end.
  EXPECT_EQ(hw::to_cp857(std::string("A\x1B\x70\x00\x19\xFA"
                                     "B",
                                     7)),
            "A?p???B");
  EXPECT_EQ(hw::to_cp857("\x1D\x56\x41\x03\t\x7F"), "?VA???");
  // A lead byte without its continuation gives one question mark.
  EXPECT_EQ(hw::to_cp857("\xC3"), "?");
}

TEST(ReceiptText, AmountsEndInTLAndQuantitiesAreShortNumbers) {
  EXPECT_EQ(hw::amount_text(123456), "1.234,56 TL");
  // The minus must survive although the whole part is zero.
  EXPECT_EQ(hw::amount_text(-5), "-0,05 TL");
  EXPECT_EQ(hw::amount_text(0), "0,00 TL");
  EXPECT_EQ(hw::quantity_text(1000), "1");
  EXPECT_EQ(hw::quantity_text(1500), "1.5");
  EXPECT_EQ(hw::quantity_text(1250), "1.25");
  EXPECT_EQ(hw::quantity_text(1), "0.001");
  EXPECT_EQ(hw::quantity_text(-2500), "-2.5");
  // Quantities are thousandths shown with at most six significant digits, so 123456.789 is rounded
  // to 123457.
  EXPECT_EQ(hw::quantity_text(123456789), "123457");
}

// The right text is kept and the left one is cut: at 16, "10,00 TL" and a blank leave 7 letters.
// If not even one letter fits, the left text gets its own line and the right one is aligned below
// it. At 10 the 15-character amount itself takes two lines, filled up with 5 blanks in front.
TEST(ReceiptText, ATwoColumnRowNeverGrowsWiderThanItsWidth) {
  struct Case {
    std::string left, right;
    std::size_t width;
    std::string lines;
  };
  const Case cases[] = {
      {"KDV", "1,00 TL", 16, "KDV      1,00 TL\n"},
      {"Veresiye (vade 2026-12-08)", "10,00 TL", 16, "Veresiy 10,00 TL\n"},
      {"TOPLAM", "123.456,78 TL", 16, "TO 123.456,78 TL\n"},
      // The right text leaves no room for a blank and the left text: two lines.
      {"TOPLAM", "1.234.567,89 TL", 16, "TOPLAM\n 1.234.567,89 TL\n"},
      {"TOPLAM", "12.345.678,90 TL", 16, "TOPLAM\n12.345.678,90 TL\n"},
      {"KDV", "1.234.567,89 TL", 10, "KDV\n     1.234\n.567,89 TL\n"},
      {"", "", 1, "\n"},
  };
  for (const Case& c : cases) {
    const std::string out = hw::two_columns(c.left, c.right, c.width);
    EXPECT_EQ(out, c.lines) << c.left << " | " << c.right << " @" << c.width;
    // These texts are plain ASCII, so the size in bytes is the number of characters.
    for (const std::string& line : shown_lines(out)) EXPECT_LE(line.size(), c.width) << out;
  }
}

}  // namespace
}  // namespace market::test
