/*
 * Covers conversion between UTF-8 bytes and code points, the length in code points, and the
 * white-space test. Decoding never fails: each byte that is not part of a well-formed sequence
 * becomes one U+FFFD, and length() must agree with decode() on such input too.
 */
#include "market/core/utf8.hpp"

#include <gtest/gtest.h>

namespace utf8 = market::core::utf8;

TEST(Utf8, WellFormedTextRoundTrips) {
  // The explicit length keeps the NUL inside the last text; a plain literal would end there.
  const std::string texts[] = {"", "abc", "şığüöçİ", "€", "😀", std::string("a\0b", 3)};
  for (const auto& text : texts) {
    EXPECT_EQ(utf8::encode(utf8::decode(text)), text);
  }
  EXPECT_EQ(utf8::decode("aş€😀"), U"aş€😀");
  // Ten bytes, 1 + 2 + 3 + 4, but four code points.
  EXPECT_EQ(utf8::length("aş€😀"), 4u);
}

TEST(Utf8, EveryIllFormedByteBecomesOneReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"\xff", U"\uFFFD"},
      {"a\x80z", U"a\uFFFDz"},                            // stray continuation byte
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xe2\x82", U"\uFFFD\uFFFD"},                      // cut short at the end
      {"\xe2\x82z", U"\uFFFD\uFFFDz"},                    // cut short by the next character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::decode(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(utf8::length(c.bytes), c.expected.size());
  }
}

TEST(Utf8, EncodingRefusesNonScalarValues) {
  // A surrogate and a value above U+10FFFF each come out as the three bytes of U+FFFD.
  EXPECT_EQ(utf8::encode(std::u32string{0xD800, 0x110000}), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf8, WhiteSpaceIncludesUnicodeSpacesAndInformationSeparators) {
  for (char32_t c :
       {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', char32_t{0x1C}, char32_t{0x1D}, char32_t{0x1F},
        char32_t{0x85}, char32_t{0xA0}, char32_t{0x2003}, char32_t{0x3000}}) {
    EXPECT_TRUE(utf8::is_space(c)) << static_cast<unsigned>(c);
  }
  // U+200B, the zero-width space, does not count as white space.
  for (char32_t c : {U'a', U'0', char32_t{0x1B}, char32_t{0x200B}, char32_t{0xFFFD}}) {
    EXPECT_FALSE(utf8::is_space(c)) << static_cast<unsigned>(c);
  }
}
