/*
 * Formats amounts and quantities and fits text into columns of a fixed width. The column functions
 * count one byte as one character, so they need text already in the printer's code page;
 * amount_text still returns text from before that conversion.
 */
#include "market/hw/printer/receipt_text.hpp"

#include <array>
#include <charconv>

#include "market/core/money.hpp"

namespace market::hw {

std::string amount_text(std::int64_t kurus) {
  constexpr std::string_view LIRA_SIGN = "\u20BA";
  std::string text = core::fmt_tl(kurus);
  if (text.ends_with(LIRA_SIGN))
    text.replace(text.size() - LIRA_SIGN.size(), LIRA_SIGN.size(), "TL");
  return text;
}

std::string quantity_text(std::int64_t milli) {
  std::array<char, 32> buffer{};
  const double units = static_cast<double>(milli) / 1000.0;
  // Six significant digits round longer values: 1234567 is 1234.567 units and gives "1234.57".
  // Even the longest result fits the buffer.
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), units,
                                     std::chars_format::general, 6);
  return std::string(buffer.data(), written.ptr);
}

std::string_view cut(std::string_view bytes, std::size_t n) {
  // The result points into `bytes`, which must outlive it; a shorter text comes back whole.
  return bytes.substr(0, n);
}

std::string two_columns(std::string_view left, std::string_view right, std::size_t width) {
  std::string out;
  if (right.size() + 2 <= width) {
    // Keeps one column free for the blank: at width 10 an 8-byte `right` leaves one byte of
    // `left`.
    const std::string_view kept = cut(left, width - right.size() - 1);
    out.append(kept).append(width - kept.size() - right.size(), ' ').append(right);
    return out += '\n';
  }
  out.append(cut(left, width)) += '\n';
  // Blanks in front make the last piece end at the right edge.
  std::string padded(width - right.size() % width, ' ');
  // A `right` that fills its lines exactly would otherwise get a whole blank line in front. At
  // width 10, 13 bytes get 7 blanks and 10 bytes get none.
  if (padded.size() == width) padded.clear();
  padded.append(right);
  for (std::size_t at = 0; at < padded.size(); at += width) {
    out.append(padded, at, width) += '\n';
  }
  return out;
}

}  // namespace market::hw
