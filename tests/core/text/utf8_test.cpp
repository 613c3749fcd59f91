/*
 * Checks the UTF-8 helpers that count, cut, clean, decode, validate and escape text. They work on
 * code points, not bytes, and share one view of malformed input: each ill-formed byte stands for
 * one character. What happens to such a byte depends on the helper: the cuts keep it,
 * valid_utf8_only drops it, decode replaces it and escape_for_log spells it out.
 */
#include "market/core/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace market::core {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct CountCase {
  const char* text;
  std::size_t chars;
};

TEST(Utf8, counts_code_points_not_bytes) {
  const CountCase cases[] = {
      {"", 0},  {"abc", 3}, {"şğüıöç", 6},
      {"€", 1}, {"😀x", 2},  {"\xF4\x8F\xBF\xBF", 1},  // U+10FFFF, the last code point
  };
  for (const auto& c : cases) EXPECT_EQ(char_count(c.text), c.chars) << c.text;
}

// n counts characters; first and last are the results expected from cutting at the front and at
// the back.
struct CutCase {
  const char* text;
  std::size_t n;
  const char* first;
  const char* last;
};

// Asking for more characters than the text has returns all of it. Cutting a€b to its last two
// characters gives €b, which is four bytes.
TEST(Utf8, cuts_keep_whole_characters_from_either_end) {
  const CutCase cases[] = {
      {"şğıöç", 3, "şğı", "ıöç"}, {"ab", 5, "ab", "ab"}, {"😀xy", 1, "😀", "y"},
      {"a€b", 2, "a€", "€b"},     {"abc", 0, "", ""},    {"", 3, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_chars(c.text, c.n), c.first) << c.text << " " << c.n;
    EXPECT_EQ(last_chars(c.text, c.n), c.last) << c.text << " " << c.n;
  }
}

TEST(Utf8, a_long_turkish_text_is_cut_by_characters_and_stays_valid) {
  const std::string text = repeat("ş", 3000);
  const std::string head = first_chars(text, 2000);
  const std::string tail = last_chars(text, 2000);
  EXPECT_EQ(head, repeat("ş", 2000));
  EXPECT_EQ(tail, repeat("ş", 2000));
  EXPECT_EQ(head.size(), 4000u);
  // Cleaning must change nothing, which proves that the cut did not leave half a character behind.
  EXPECT_EQ(valid_utf8_only(head), head);
}

TEST(Utf8, each_stray_byte_counts_as_one_character_so_cuts_stay_bounded) {
  const std::string stray = repeat("\x80", 10);
  EXPECT_EQ(char_count(stray), 10u);
  EXPECT_EQ(first_chars(stray, 3), repeat("\x80", 3));
  // The literal is split because a hex escape takes in all hex digits that follow, and a and b are
  // hex digits.
  EXPECT_EQ(last_chars("\xff"
                       "ab",
                       2),
            "ab");
  EXPECT_EQ(first_chars("\xC5"
                        "ab",
                        2),
            "\xC5"
            "a");  // a lead byte without its continuation
}

struct CleanCase {
  const char* name;
  std::string bytes;
  std::string kept;
};

// A broken sequence must not swallow the text after it: of E2 82 a, the first two bytes go and the
// a stays. The limits are tested from both sides, with E0 A0 80 (U+0800) and F4 8F BF BF
// (U+10FFFF) kept and their neighbours dropped.
TEST(Utf8, valid_utf8_only_drops_exactly_the_malformed_bytes) {
  const CleanCase cases[] = {
      {"valid text is unchanged", "şğ😀€a", "şğ😀€a"},
      {"a stray byte among text",
       "a\xff"
       "ş",
       "aş"},
      {"a lone continuation byte",
       "\x80"
       "b",
       "b"},
      {"a truncated sequence",
       "\xE2\x82"
       "a",
       "a"},
      {"a sequence cut by the end", "a\xC5", "a"},
      {"an overlong slash", "\xC0\xAF", ""},
      {"an overlong three-byte form", "\xE0\x9F\xBF", ""},
      {"the smallest three-byte form", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"a surrogate", "\xED\xA0\x80", ""},
      {"the largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"beyond the largest code point", "\xF4\x90\x80\x80", ""},
      {"a lead byte that never starts a sequence", "\xF5\x80\x80\x80", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8_only(c.bytes), c.kept) << c.name;
}

TEST(Utf8, WellFormedTextRoundTrips) {
  const std::string texts[] = {"", "abc", "şığüöçİ", "€", "😀", std::string("a\0b", 3)};
  for (const auto& text : texts) {
    EXPECT_EQ(utf8::encode(utf8::decode(text)), text);
  }
  // The round trip alone would also pass if encode and decode shared the same mistake, so the
  // decoded code points are checked directly.
  EXPECT_EQ(utf8::decode("aş€😀"), U"aş€😀");
  EXPECT_EQ(char_count("aş€😀"), 4u);
}

// Replacement goes byte by byte, not once per broken sequence: E2 82 becomes two U+FFFD.
// char_count must give the same number as decode produces.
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
    EXPECT_EQ(utf8::decode(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(char_count(c.bytes), c.expected.size());
  }
}

// A surrogate and the first value above U+10FFFF do not throw; each is written as U+FFFD, the
// bytes EF BF BD.
TEST(Utf8, EncodingRefusesNonScalarValues) {
  EXPECT_EQ(utf8::encode(std::u32string{0xD800, 0x110000}), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf8, WhiteSpaceIncludesUnicodeSpacesAndInformationSeparators) {
  for (char32_t c :
       {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', char32_t{0x1C}, char32_t{0x1D}, char32_t{0x1F},
        char32_t{0x85}, char32_t{0xA0}, char32_t{0x2003}, char32_t{0x3000}}) {
    EXPECT_TRUE(utf8::is_space(c)) << static_cast<unsigned>(c);
  }
  // 0x1B sits just below the information separators, and U+200B has no width and does not count as
  // white space despite its name, zero width space.
  for (char32_t c : {U'a', U'0', char32_t{0x1B}, char32_t{0x200B}, char32_t{0xFFFD}}) {
    EXPECT_FALSE(utf8::is_space(c)) << static_cast<unsigned>(c);
  }
}

// One bad byte anywhere makes the whole text invalid, as in abc followed by 80, while a NUL byte
// is an ordinary character.
TEST(Utf8, OnlyWellFormedSequencesAreValid) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"Şeker 1 kg €", true},
      {"\xF0\x9F\x98\x80", true},
      {std::string("a\0b", 3), true},
      {"\xff", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xC5", false},              // cut short
      {"abc\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, TextForALogLineIsValidAndHasNoControlCharacters) {
  const struct {
    std::string text;
    LineBreaks breaks;
    std::string logged;
  } cases[] = {
      {"Şeker\tçay", LineBreaks::escape, "Şeker\tçay"},
      {"a\xff"
       "b",
       LineBreaks::keep, "a\\xffb"},
      {"\xC0\xAF", LineBreaks::keep, "\\xc0\\xaf"},
      {"\x1b[31m", LineBreaks::keep, "\\x1b[31m"},
      {"x\ry\x7f", LineBreaks::keep, "x\\x0dy\\x7f"},
      {"iz\nsatır", LineBreaks::keep, "iz\nsatır"},
      {"iz\nsatır", LineBreaks::escape, "iz\\x0asatır"},
      {"\xC2\x9B", LineBreaks::keep, "\\u009b"},   // C1 control CSI
      {"\xC2\xA0", LineBreaks::keep, "\xC2\xA0"},  // no-break space is text
      {std::string("\0", 1), LineBreaks::keep, "\\x00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_for_log(c.text, c.breaks), c.logged) << c.text;
    // The result must be valid UTF-8 even when the input was not.
    EXPECT_TRUE(is_valid_utf8(escape_for_log(c.text, c.breaks))) << c.text;
  }
}

}  // namespace
}  // namespace market::core
