#include "market/http/json_text.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace market::http {
namespace {

// The text being written, kept longer than what has been written so far: a write asks for
// room, fills it through a pointer and says where it ended, where std::string's own appends
// would each be a call into the library.
class Output {
 public:
  Output() { text_.resize(1024); }

  // Room for at least `size` more bytes, valid until the next call.
  char* room(std::size_t size) {
    if (text_.size() - used_ < size) [[unlikely]]
      grow(size);
    return text_.data() + used_;
  }
  void wrote_up_to(const char* end) { used_ = end - text_.data(); }

  void put(char c) {
    *room(1) = c;
    ++used_;
  }
  void put(std::string_view part) {
    std::memcpy(room(part.size()), part.data(), part.size());
    used_ += part.size();
  }

  std::size_t size() const { return used_; }
  void cut_back(std::size_t size) { used_ = size; }

  std::string take() && {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  [[gnu::noinline]] void grow(std::size_t size) {
    text_.resize(std::max(2 * text_.size(), used_ + size));
  }

  std::string text_;
  std::size_t used_ = 0;
};

constexpr std::uint64_t ONES = 0x0101010101010101;
constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of `x` that is zero, and of no other byte.
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
  return ~(((x & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | x) & ~LOW_SEVEN_BITS;
}

// The high bit of each byte of `x` that a JSON string cannot hold as it is (a control
// character, '"', '\\') or that starts or continues a multi-byte sequence.
constexpr std::uint64_t attention_bytes(std::uint64_t x) {
  const std::uint64_t below_space =
      ~((x & LOW_SEVEN_BITS) + ONES * (0x80 - 0x20)) & ~LOW_SEVEN_BITS;
  return below_space | zero_bytes(x ^ (ONES * '"')) | zero_bytes(x ^ (ONES * '\\')) |
         (x & ~LOW_SEVEN_BITS);
}

static_assert(std::endian::native == std::endian::little,
              "the word-at-a-time scan takes a word's first byte as its lowest");

std::uint64_t word_at(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint64_t half_word_at(const unsigned char* p) {
  std::uint32_t half;
  std::memcpy(&half, p, sizeof half);
  return half;
}

// The last 1 to 7 bytes of a text, from `p` to `end`, as the low bytes of a word with zeros
// above them, read without touching a byte outside the text (`begin` to `end`).
std::uint64_t tail_word(const unsigned char* begin, const unsigned char* p,
                        const unsigned char* end) {
  const auto left = static_cast<int>(end - p);
  if (end - begin >= 8) return word_at(end - 8) >> (8 * (8 - left));
  if (left >= 4) return half_word_at(p) | half_word_at(end - 4) << (8 * (left - 4));
  return p[0] | std::uint64_t{p[left / 2]} << (8 * (left / 2)) |
         std::uint64_t{p[left - 1]} << (8 * (left - 1));
}

// Copies the bytes from `p` up to the first one that needs attention (or `end`) to `to`,
// eight at a time, since reply texts are mostly plain ASCII; returns how many it copied.
// Whole words are stored, so `to` needs room for `end - p` bytes and eight more; what lies
// past the copied bytes is written over later.
std::size_t copy_plain(const unsigned char* begin, const unsigned char* p, const unsigned char* end,
                       char* to) {
  const unsigned char* const from = p;
  for (; end - p >= 8; p += 8, to += 8) {
    const std::uint64_t word = word_at(p);
    std::memcpy(to, &word, sizeof word);
    if (const std::uint64_t mask = attention_bytes(word))
      return (p - from) + std::countr_zero(mask) / 8;
  }
  if (p == end) return p - from;
  const std::uint64_t word = tail_word(begin, p, end);
  std::memcpy(to, &word, sizeof word);
  // The zeros above the last bytes read as control characters: a plain end stops at the
  // first of them.
  return (p - from) + std::countr_zero(attention_bytes(word)) / 8;
}

bool continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at `p` (its lead byte at least 0x80), 0 when none
// starts there. These are exactly the sequences nlohmann's decoder accepts: no overlong
// forms, no surrogates, nothing above U+10FFFF, nothing cut short by the end.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  const std::ptrdiff_t left = end - p;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return left >= 2 && continuation(p[1]) ? 2 : 0;
  if (lead < 0xF0) {
    if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
    if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F)) return 0;
    return 3;
  }
  if (lead < 0xF5) {
    if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return 0;
    if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

char* write_escape(unsigned char byte, char* out) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  *out++ = '\\';
  switch (byte) {
    case '\b':
      *out++ = 'b';
      break;
    case '\t':
      *out++ = 't';
      break;
    case '\n':
      *out++ = 'n';
      break;
    case '\f':
      *out++ = 'f';
      break;
    case '\r':
      *out++ = 'r';
      break;
    case '"':
    case '\\':
      *out++ = static_cast<char>(byte);
      break;
    default:  // lower-case hex digits, as nlohmann writes them
      for (const char c : {'u', '0', '0', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xF]})
        *out++ = c;
  }
  return out;
}

// Writes `text` quoted and escaped. Returns false, having written a part, as soon as the
// text turns out not to be valid UTF-8.
bool put_valid_string(std::string_view text, Output& out) {
  constexpr std::size_t LONGEST_ESCAPE = 6, WORD_SLACK = 8;
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  // Room for the text as it is and its quotes; an escape asks for room for the worst of the
  // rest.
  char* to = out.room(text.size() + 2 + WORD_SLACK);
  *to++ = '"';
  while (true) {
    const std::size_t plain = copy_plain(begin, p, end, to);
    p += plain;
    to += plain;
    if (p == end) break;
    if (*p >= 0x80) {
      const std::size_t length = sequence_length(p, end);
      if (length == 0) return false;
      for (std::size_t i = 0; i < length; ++i) *to++ = static_cast<char>(*p++);
    } else {
      out.wrote_up_to(to);
      to = out.room(LONGEST_ESCAPE * (end - p) + 1 + WORD_SLACK);
      to = write_escape(*p++, to);
    }
  }
  *to++ = '"';
  out.wrote_up_to(to);
  return true;
}

template <class Json>
std::string nlohmann_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class Json>
void put_string(const typename Json::string_t& text, Output& out) {
  const std::size_t mark = out.size();
  if (put_valid_string(text, out)) return;
  // Rare: nlohmann's replacement of invalid bytes has its own rules about which bytes one
  // U+FFFD stands for, so it writes such a string itself.
  out.cut_back(mark);
  out.put(nlohmann_text(Json(text)));
}

template <class Integer>
void put_integer(Integer number, Output& out) {
  constexpr std::size_t LONGEST = 20;  // "-9223372036854775808", "18446744073709551615"
  char* const at = out.room(LONGEST);
  out.wrote_up_to(std::to_chars(at, at + LONGEST, number).ptr);
}

template <class Json>
void put_value(const Json& value, Output& out) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      out.put("null");
      return;
    case Type::boolean:
      out.put(*value.template get_ptr<const typename Json::boolean_t*>() ? "true" : "false");
      return;
    case Type::number_integer:
      put_integer(*value.template get_ptr<const typename Json::number_integer_t*>(), out);
      return;
    case Type::number_unsigned:
      put_integer(*value.template get_ptr<const typename Json::number_unsigned_t*>(), out);
      return;
    case Type::string:
      put_string<Json>(*value.template get_ptr<const typename Json::string_t*>(), out);
      return;
    case Type::array: {
      out.put('[');
      bool first = true;
      for (const auto& item : *value.template get_ptr<const typename Json::array_t*>()) {
        if (!first) out.put(',');
        first = false;
        put_value(item, out);
      }
      out.put(']');
      return;
    }
    case Type::object: {
      out.put('{');
      bool first = true;
      for (const auto& [key, item] : *value.template get_ptr<const typename Json::object_t*>()) {
        if (!first) out.put(',');
        first = false;
        put_string<Json>(key, out);
        out.put(':');
        put_value(item, out);
      }
      out.put('}');
      return;
    }
    // Doubles are rare in replies and their shortest form is nlohmann's own, as are the
    // forms of binary and discarded values.
    case Type::number_float:
    case Type::binary:
    case Type::discarded:
      out.put(nlohmann_text(value));
      return;
  }
}

void put_row_value(const db::Value& value, Output& out) {
  switch (value.kind()) {
    case db::ValueKind::null:
      out.put("null");
      return;
    case db::ValueKind::integer:
      put_integer(value.as_int(), out);
      return;
    case db::ValueKind::boolean:
      out.put(value.as_bool() ? "true" : "false");
      return;
    case db::ValueKind::text:
      put_string<nlohmann::json>(value.as_text(), out);
      return;
    case db::ValueKind::json:
      put_value(value.as_json(), out);
      return;
    case db::ValueKind::floating:
      put_value(value.to_json(), out);
      return;
  }
}

void put_row(const db::Row& row, Output& out) {
  const auto& columns = row.table().columns();
  const auto& values = row.values();
  out.put('{');
  bool first = true;
  for (std::size_t i : row.table().positions_by_name()) {
    if (!first) out.put(',');
    first = false;
    put_string<nlohmann::json>(columns[i].name, out);
    out.put(':');
    put_row_value(values[i], out);
  }
  out.put('}');
}

template <class Json>
std::string text_of(const Json& value) {
  Output out;
  put_value(value, out);
  return std::move(out).take();
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  return text_of(value);
}

std::string json_text(const nlohmann::ordered_json& value) {
  return text_of(value);
}

std::string rows_json_text(const std::vector<db::RowPtr>& rows) {
  Output out;
  out.put('[');
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.put(',');
    put_row(*rows[i], out);
  }
  out.put(']');
  return std::move(out).take();
}

}  // namespace market::http
