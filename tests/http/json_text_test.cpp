/*
 * Holds `json_text` to the exact bytes that nlohmann's own `dump` writes, for both the sorted and
 * the insertion-ordered container. Fixed tables cover the kinds of value and the awkward strings,
 * and a seeded generator then adds thousands of nested documents with partly broken UTF-8. Nearly
 * every check goes through `expect_nlohmann_text`, so nlohmann serves as the reference instead of
 * hand-written output.
 */
#include "market/http/json_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace market::http {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;
using namespace std::string_literals;

template <class AnyJson>
std::string nlohmann_text(const AnyJson& value) {
  // Compact output with non-ASCII letters left as they are. The `replace` handler writes U+FFFD
  // for invalid UTF-8, where the default handler would throw.
  return value.dump(-1, ' ', false, AnyJson::error_handler_t::replace);
}

// Both containers must write what nlohmann writes for the same value.
void expect_nlohmann_text(const Json& value, const std::string& what) {
  EXPECT_EQ(http::json_text(value), nlohmann_text(value)) << what;
  // The copy takes over the sorted key order of `value`, so this line covers the container type;
  // real insertion order has a test of its own.
  const Ordered ordered = value;
  EXPECT_EQ(http::json_text(ordered), nlohmann_text(ordered)) << what;
}

std::string every_control_character() {
  std::string text;
  // Starts at 0, so the text contains a NUL byte. Appending char by char keeps it, where a C
  // string would end there.
  for (int c = 0; c < 0x20; ++c) text += static_cast<char>(c);
  return text;
}

struct ValueCase {
  const char* what;
  Json value;
};

TEST(JsonText, writes_every_kind_of_value_as_nlohmann_does) {
  constexpr double INFINITE = std::numeric_limits<double>::infinity();
  // A braced list whose elements are all pairs starting with a string becomes an object, any other
  // an array. NaN and the infinities have no JSON form, and nlohmann writes them as null.
  const ValueCase cases[] = {
      {"null", nullptr},
      {"true", true},
      {"false", false},
      {"empty object", Json::object()},
      {"empty array", Json::array()},
      {"nested containers",
       {{"b", {1, Json::object(), Json::array(), {{"y", nullptr}, {"x", {Json::array()}}}}},
        {"a", {{"c", Json::object()}}}}},
      {"array of arrays", Json::array({Json::array(), Json::array({Json::array()})})},
      {"zero", 0},
      {"negative", -42},
      {"int64 min", std::numeric_limits<std::int64_t>::min()},
      {"int64 max", std::numeric_limits<std::int64_t>::max()},
      {"unsigned zero", 0u},
      {"uint64 max", std::numeric_limits<std::uint64_t>::max()},
      {"doubles",
       {0.0, -0.0, 1.5, 1e300, 1e-300, 0.1, 123456789012345678.0, 5e-324,
        std::numeric_limits<double>::max(), -2.5e-7, 1e15, 1e16}},
      {"NaN and infinities", {std::numeric_limits<double>::quiet_NaN(), INFINITE, -INFINITE}},
      {"binary without subtype", Json::binary({0, 1, 255})},
      {"binary with subtype", {{"b", Json::binary({7}, 42)}, {"e", Json::binary({})}}},
      {"discarded", Json(Json::value_t::discarded)},
  };
  for (const auto& c : cases) expect_nlohmann_text(c.value, c.what);
}

struct StringCase {
  const char* what;
  std::string text;
};

TEST(JsonText, escapes_and_replaces_text_as_nlohmann_does_in_keys_and_values) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x01b" would
  // be the single byte 0x1B, not 0x01 and then "b".
  const StringCase cases[] = {
      {"empty", ""},
      {"plain", "Satış belgesi 42"},
      {"every control character", every_control_character()},
      {"controls between text",
       "a\x01"
       "b\x1f"
       "c\td\ne"},
      {"quote, backslash, slash and DEL", "\"q\" \\ / \x7f end"},
      {"Turkish letters", "ğüşıöçİĞÜŞÖÇ"},
      {"3- and 4-byte characters", "€ 😀 \xF4\x8F\xBF\xBF"},
      {"lone continuation byte",
       "a\x80"
       "b"},
      {"continuation at the start",
       "\xBF"
       "abc"},
      {"truncated sequence at the end", "şeker\xC5"},
      {"truncated 4-byte sequence at the end", "x\xF0\x9F\x98"},
      {"truncated sequence before text",
       "\xE2\x82"
       "abc"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong 3-byte form", "\xE0\x80\xAF"},
      {"overlong 4-byte form", "\xF0\x80\x80\xAF"},
      {"surrogate encoded in UTF-8", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"bytes that never occur", "\xF5\xFE\xFF"},
      {"lead byte past the last plane", "\xF5\x80\x80\x80"},
      {"invalid byte inside valid text", "ğü\xFFşı\"\n"},
      {"invalid byte then an escape", "\xC3\"\x01"},
  };
  for (const auto& c : cases) {
    expect_nlohmann_text(c.text, c.what);
    // Puts the same text in a key, in a member value and inside an array, since keys need escaping
    // and replacement just as values do.
    expect_nlohmann_text({{c.text, c.text}, {"k", {c.text, 1}}}, c.what + " in a key"s);
  }
}

TEST(JsonText, ordered_objects_keep_their_insertion_order) {
  Ordered value;
  value["zeta"] = 1;
  value["alpha"] = {{"y", true}, {"b", false}};
  // A literal expectation: sorted output would put "alpha" before "zeta" and "b" before "y".
  EXPECT_EQ(http::json_text(value), R"({"zeta":1,"alpha":{"y":true,"b":false}})");
  EXPECT_EQ(http::json_text(value), nlohmann_text(value));
}

// Random documents of random bytes: ASCII, escapes, whole and broken multi-byte sequences.
class RandomDocuments {
 public:
  Json document(int depth) {
    // Arrays and objects are cases 6 and 7, which can be picked only while `depth` is above 0.
    // Each level passes `depth` - 1, so the recursion ends.
    switch (pick(depth > 0 ? 8 : 6)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return static_cast<std::int64_t>(random_());
      case 3:
        // The top bit is set, so the number is always too large for int64 and must be written as
        // unsigned.
        return random_() | (1ull << 63);
      case 4:
        // Half the doubles are raw bit patterns, which can be NaN, infinite or extremely small.
        // The rest are plain fractions such as 100 / 64 = 1.5625.
        return pick(2) == 0 ? std::bit_cast<double>(random_()) : pick(100000) / 64.0;
      case 5:
        return text();
      case 6: {
        Json array = Json::array();
        for (int i = pick(5); i > 0; --i) array.push_back(document(depth - 1));
        return array;
      }
      default: {
        Json object = Json::object();
        // Up to five members; a repeated key overwrites the earlier one, so the object may end up
        // smaller.
        for (int i = pick(6); i > 0; --i) object[text()] = document(depth - 1);
        return object;
      }
    }
  }

 private:
  // Gives 0 to n - 1; `n` must be above 0.
  int pick(int n) { return static_cast<int>(random_() % n); }

  std::string text() {
    static const std::vector<std::string> pieces = {
        "a", "Kasa ", "ğ",  "İ",    "€",    "😀",        "\"",           "\\",
        "/", "\x7f",  "\n", "\x01", "\xC4", "\xE2\x82", "\xF0\x9F\x98", "\x80",
    };
    std::string out;
    for (int i = pick(12); i > 0; --i) {
      // About one piece in four is a single random byte, which can break a multi-byte character or
      // complete a truncated one.
      if (pick(4) == 0) {
        out += static_cast<char>(random_());
      } else {
        out += pieces[pick(static_cast<int>(pieces.size()))];
      }
    }
    return out;
  }

  // The fixed seed makes every run produce the same documents, so the index in a failure message
  // identifies the document.
  std::mt19937_64 random_{20240607};
};

TEST(JsonText, random_documents_of_random_bytes_come_out_as_nlohmann_writes_them) {
  RandomDocuments documents;
  for (int i = 0; i < 3000; ++i) {
    const Json value = documents.document(3);
    expect_nlohmann_text(value, "document " + std::to_string(i));
    // Stops at the first mismatch instead of flooding the log with thousands.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace market::http
