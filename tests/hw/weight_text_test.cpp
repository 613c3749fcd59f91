/*
 * Checks how text from a scale becomes a whole number of grams, or no value when no usable number
 * is in it. One table covers numbers, signs, units and rounding, a second covers the choice among
 * several lines, and a random run covers arbitrary input. Each case is a single call to the
 * parser, with no state carried between calls.
 */
#include "market/hw/weight_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace hw = market::hw;

TEST(ScaleWeightText, ReadsTheWeightInGrams) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> grams;
  };
  // Without a g the number counts as kilograms, and a comma is a decimal point: 1,250 is 1.250 kg,
  // so 1250 g. Halves round to even: 1.2345 kg is 1234.5 g and gives 1234, while 1.2355 kg is
  // 1235.5 g and gives 1236.
  const Case cases[] = {
      {"1250 g", 1250},
      {"\x02"
       "1,250\x03",
       1250},
      {"N 0001.250 kg T 0000.000 kg", 0},  // the last number of the line
      {"12.3456 kg", 12346},
      {"1.2345 kg", 1234},  // an exact half goes to the even neighbour
      {"1.2355 kg", 1236},
      {"0.0005", 0},
      {"0.0015", 2},
      {"1250.5 g", 1250},
      {"1251.5 G", 1252},
      {"3 KG", 3000},
      {"3 Kg", 3000},  // any other spelling is kilograms
      {"1.5 lb", 1500},
      {"+ 1.5", 1500},
      {"ST,GS,-  0.150kg", -150},
      {"-\t2", -2000},
      {"1,5kg", 1500},
      {"7.", 7000},  // a point without digits after it is no fraction
      {"", std::nullopt},
      {"\r\n \r\n\x02\x03", std::nullopt},
      {"no number here", std::nullopt},
      {"ST 99999999999999999999999 kg", std::nullopt},  // too large: passed over
      {"ST 1.000\r\nST 99999999999999999999999 kg", 1000},
      {"ST " + std::string(100, '9'), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hw::parse_weight(c.text), c.grams) << nlohmann::json(c.text);
  }
}

TEST(ScaleWeightText, StableLinesWinOverLaterUnstableOnes) {
  struct Case {
    const char* what;
    std::string text;
    std::int64_t grams;
  };
  // A line is stable if it has ST and no US, in either case. For STUS 2.000 after ST 1.000 the
  // answer thus stays 1000.
  const Case cases[] = {
      {"last stable line before unstable ones", "ST,GS, 1.000kg\r\nUS,GS, 2.000kg\r\n", 1000},
      {"only unstable lines: the last", "US 1.000\r\nUS 2.000\r\n", 2000},
      {"no markers: the last line", "1.000\n2.000\n", 2000},
      {"stable lines compare in any case", "st 1.000\nUS 2.000\n", 1000},
      {"a line with both markers is not stable", "ST 1.000\nSTUS 2.000\n", 1000},
      {"a stable line without a number is passed over", "ST 1.000\r\nST ---\r\n", 1000},
      {"runs of separators", "\x02ST 1.000\x03\r\n\x02US 3\x03\r\n", 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(hw::parse_weight(c.text), c.grams) << c.what;
}

TEST(ScaleWeightText, SurvivesRandomText) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(11);
  const char alphabet[] = "0123456789.,+- \t\r\n\x02\x03gGkKSTU";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 60);
    // The array's size includes its terminating null, so one is subtracted to draw only from the
    // written characters.
    for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    EXPECT_NO_THROW(hw::parse_weight(text)) << nlohmann::json(text);
  }
}
