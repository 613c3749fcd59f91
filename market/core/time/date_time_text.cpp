/*
 * Builds date and time text from fixed-width decimal fields, all written by one digit helper; a
 * fraction is appended separately.
 */
#include "market/core/time/date_time_text.hpp"

namespace market::core {
namespace {

void append_digits(std::string& text, long value, int width) {
  // The buffer limits the width to 8.
  char digits[8];
  // Filled from the right, so 7 in width 2 gives "07"; digits beyond the width are dropped.
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::string date_time_text(int year, unsigned month, unsigned day, long hours, long minutes,
                           long seconds) {
  std::string text;
  // The text takes 19 characters, which leaves room for a point and four fraction digits.
  text.reserve(24);
  append_digits(text, year, 4);
  text += '-';
  append_digits(text, month, 2);
  text += '-';
  append_digits(text, day, 2);
  text += 'T';
  append_digits(text, hours, 2);
  text += ':';
  append_digits(text, minutes, 2);
  text += ':';
  append_digits(text, seconds, 2);
  return text;
}

void append_fraction(std::string& text, long fraction, int fraction_digits) {
  text += '.';
  append_digits(text, fraction, fraction_digits);
}

}  // namespace market::core
