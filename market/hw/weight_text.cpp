/*
 * Turns the raw text of a counter scale into whole grams. parse_weight drives the work: lines_of
 * cuts the text, is_stable sorts out the preferred lines, last_number finds a reading in a line,
 * and grams_of converts it. Lines are views into the caller's text, so nothing is copied until the
 * digits are gathered in a Reading. Failure at any step is an empty optional, which lets
 * parse_weight move on to an earlier line.
 */
#include "market/hw/weight_text.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "market/core/decimal.hpp"

namespace market::hw {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
}

bool is_break(char c) {
  return c == '\r' || c == '\n' || c == 0x02 || c == 0x03;
}

bool blank(std::string_view line) {
  for (char c : line) {
    if (!is_space(c)) return false;
  }
  return true;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // `i` runs one past the end so that a last line without a break is closed too. "ST,1.5\r\n"
  // gives "ST,1.5" and two empty pieces, which are dropped as blank.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !is_break(text[i])) continue;
    const std::string_view line = text.substr(start, i - start);
    if (!blank(line)) lines.push_back(line);
    start = i + 1;
  }
  return lines;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only `line` is folded, so `word` must be given in upper case.
bool contains_folded(std::string_view line, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= line.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) same = upper(line[i + k]) == word[k];
    if (same) return true;
  }
  return false;
}

bool is_stable(std::string_view line) {
  return contains_folded(line, "ST") && !contains_folded(line, "US");
}

struct Reading {
  std::string number;  // sign, digits and "." fraction, nothing else
  // False both for "kg" and for no unit.
  bool grams = false;
};

// Tries a number at `i`: [-+]? space* digits ([.,] digits)? space* (kg|g|KG|G)?. On success
// returns it and moves `i` past it.
std::optional<Reading> number_at(std::string_view line, std::size_t& i) {
  // Work goes on in a copy: on failure `i` stays put, and last_number then steps one character on.
  std::size_t p = i;
  Reading reading;
  if (line[p] == '-' || line[p] == '+') reading.number += line[p++];
  while (p < line.size() && is_space(line[p])) ++p;
  if (p >= line.size() || !is_digit(line[p])) return std::nullopt;
  while (p < line.size() && is_digit(line[p])) reading.number += line[p++];
  // A separator counts only when a digit follows, so "12." reads as 12. A comma becomes "." for
  // the decimal parser.
  if (p + 1 < line.size() && (line[p] == '.' || line[p] == ',') && is_digit(line[p + 1])) {
    reading.number += '.';
    ++p;
    while (p < line.size() && is_digit(line[p])) reading.number += line[p++];
  }
  while (p < line.size() && is_space(line[p])) ++p;
  const std::string_view unit = line.substr(p);
  if (unit.starts_with("kg") || unit.starts_with("KG")) {
    p += 2;
  } else if (unit.starts_with("g") || unit.starts_with("G")) {
    reading.grams = true;
    ++p;
  }
  i = p;
  return reading;
}

// Each success moves `i` past at least one digit, so the loop ends. "2 x 0,750 kg" first yields 2,
// then 0.750, which is returned.
std::optional<Reading> last_number(std::string_view line) {
  std::optional<Reading> last;
  for (std::size_t i = 0; i < line.size();) {
    if (auto found = number_at(line, i)) {
      last = std::move(found);
    } else {
      ++i;
    }
  }
  return last;
}

std::optional<std::int64_t> grams_of(const Reading& reading) {
  try {
    const auto value = core::Decimal::parse(reading.number);
    // Kilograms are scaled by a thousand before rounding: "1.2345" becomes 1234.5 and rounds to
    // the even 1234.
    return (reading.grams ? value : value.shifted(3)).round(core::Rounding::half_even);
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::int64_t> parse_weight(std::string_view text) {
  std::vector<std::string_view> lines = lines_of(text);
  std::vector<std::string_view> stable;
  for (std::string_view line : lines) {
    if (is_stable(line)) stable.push_back(line);
  }
  // The choice is made once: when stable lines exist but hold no usable number, the other lines
  // are not tried.
  const auto& candidates = stable.empty() ? lines : stable;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (const auto reading = last_number(*it)) {
      if (const auto grams = grams_of(*reading)) return grams;
    }
  }
  return std::nullopt;
}

}  // namespace market::hw
