/*
 * Walks UTF-8 text one well-formed sequence at a time. A single function measures the sequence at
 * an offset, and counting, cutting, filtering, validating, log escaping and decoding all advance
 * by its answer, so they agree on where characters begin. They differ in what they do with a stray
 * byte: count it, drop it, reject the text, escape it or replace it. Encoding goes the other way,
 * from code points to bytes.
 */
#include "market/core/text/utf8.hpp"

namespace market::core {
namespace {

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Length of the well-formed sequence starting at `at`, or 0 when none starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead; it is what excludes overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    // E0 80 80 would be an overlong form of U+0000; the first code point that needs three bytes,
    // U+0800, is E0 A0 80.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED) high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Continuation bytes 80 to BF, the overlong leads C0 and C1, and F5 to FF cannot begin a
    // sequence.
    return 0;
  }
  // The length test must come first: it keeps the reads of the following bytes inside the text
  // when a sequence is cut off at its end.
  if (left < length || !in_range(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in_range(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

// Byte length of one character at `at`: a stray byte is a character of its own.
std::size_t step(std::string_view text, std::size_t at) {
  const std::size_t length = sequence_length(text, at);
  // Never 0, so loops that advance by it always end.
  return length == 0 ? 1 : length;
}

// Byte offset just after the first `n` characters.
std::size_t offset_after(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n && at < text.size(); ++i) at += step(text, at);
  return at;
}

}  // namespace

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += step(text, at)) ++count;
  return count;
}

std::string first_chars(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, offset_after(text, n)));
}

std::string last_chars(std::string_view text, std::size_t n) {
  const std::size_t count = char_count(text);
  // Also keeps the subtraction below from wrapping around when fewer than n characters exist.
  if (count <= n) return std::string(text);
  return std::string(text.substr(offset_after(text, count - n)));
}

std::string valid_utf8_only(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) {
      // Skips one byte only, so a good sequence right after a broken lead is still found.
      ++at;
      continue;
    }
    out.append(bytes.substr(at, length));
    at += length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string escape_for_log(std::string_view text, LineBreaks breaks) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&out](const char* prefix, unsigned value) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out += prefix;
    out += DIGITS[value >> 4];
    out += DIGITS[value & 0xF];
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequence_length(text, at);
    // Stray bytes are handled first, so the branches below may rely on a complete sequence.
    if (length == 0) {
      hex("\\x", byte);
      at += 1;
    } else if (byte < 0x20 || byte == 0x7F) {
      if (byte == '\t' || (byte == '\n' && breaks == LineBreaks::keep)) {
        out += static_cast<char>(byte);
      } else {
        hex("\\x", byte);
      }
      at += 1;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      hex("\\u00", static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

namespace utf8 {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

void append(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form, so they are replaced before a
  // length is chosen.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead takes the high bits and each following byte six more: U+00E9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequence_length(text, at);
    if (length == 0) {
      out.push_back(REPLACEMENT);
      ++at;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    out.push_back(c);
    at += length;
  }
  return out;
}

std::string encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append(out, c);
  return out;
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace utf8
}  // namespace market::core
