/*
 * Checks that the decoder accepts exactly one spelling for each byte string, the unpadded URL-safe
 * one, and answers null for the rest. It is tested with fixed examples, against the encoder, and
 * with near misses.
 */
#include "market/core/text/base64_decode.hpp"

#include <gtest/gtest.h>

#include <string>

#include "market/core/security/random.hpp"
#include "market/core/text/base64.hpp"

namespace core = market::core;

TEST(Base64UrlDecode, ReadsTheUnpaddedUrlSafeForm) {
  const struct {
    std::string text, bytes;
  } cases[] = {
      {"", ""},
      {"Zg", "f"},
      {"Zm8", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg", "foob"},
      {"-_8", "\xfb\xff"},
      {"AAA", std::string(2, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(core::base64url_decode(c.text), c.bytes) << c.text;
}

// Lengths 0 to 39 cover each remainder modulo 3, and so each form the end of a text can take.
TEST(Base64UrlDecode, UndoesTheEncoderForAnyBytes) {
  for (std::size_t n = 0; n < 40; ++n) {
    const std::string bytes = core::random_bytes(n);
    EXPECT_EQ(core::base64url_decode(core::base64url_encode(bytes)), bytes) << n;
  }
}

// Zh differs from the valid Zg only in the four bits left over after the first byte, which must be
// zero.
TEST(Base64UrlDecode, RefusesEveryTextThatIsNotTheCanonicalForm) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"padding", "Zg=="},
      {"standard alphabet plus", "Zm+v"},
      {"standard alphabet slash", "Zm/v"},
      {"trailing line feed", "Zm9v\n"},
      {"leading blank", " Zm9v"},
      {"a single character left over", "Zm9vY"},
      {"unused bits set", "Zh"},
      {"unused bits set after two bytes", "Zm9"},
      {"punctuation", "Zm9v!"},
      {"bytes above ASCII", "\xff\xfe"},
      {"NUL byte", std::string("Zm\0v", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(core::base64url_decode(c.text), std::nullopt) << c.what;
}
