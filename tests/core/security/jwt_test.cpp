/*
 * Checks how access tokens are made by make_jwt and read back by read_jwt, under a known signing
 * key and a clock the tests control. The Jwt fixture installs settings, swaps the key and replaces
 * the wall clock before each test, and restores the clock afterwards. Tests either take a token
 * from make_jwt and alter it, or build one with signed_token, whose signature comes straight from
 * OpenSSL. That second path gives odd headers and payloads a correct signature, so a refusal has
 * to come from the check being tested. A refused token reads as null, not as an exception.
 */
#include "market/core/security/jwt.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "market/config.hpp"
#include "market/core/text/base64.hpp"
#include "market/core/text/base64_decode.hpp"
#include "market/core/time/wall_clock.hpp"
#include "tests/support/temp_dir.hpp"

using nlohmann::json;
namespace core = market::core;

namespace {

// The extra 123 milliseconds show that token times are cut down to whole seconds:
// 1'700'000'000'123 ms must give an iat of 1'700'000'000.
constexpr std::int64_t T_MS = 1'700'000'000'123;
constexpr std::int64_t T_S = 1'700'000'000;
constexpr const char* KEY = "test-signing-key";

std::string b64(const std::string& text) {
  return core::base64url_encode(text);
}

// Signs like an outsider would, with OpenSSL directly, so the tests do not trust the code
// they test.
std::string mac(const EVP_MD* md, const std::string& key, const std::string& input) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(input.data()), input.size(), out, &length);
  // HMAC output is raw binary that may hold zero bytes, so the string is built from the length
  // OpenSSL reports: 32 bytes for SHA-256, 64 for SHA-512.
  return b64(std::string(reinterpret_cast<const char*>(out), length));
}

// Takes header and payload as plain text rather than as json values, so that tests can sign
// content that is not valid JSON. Key and digest can be chosen apart from the header, which allows
// a header that names one algorithm over a signature made with another.
std::string signed_token(const std::string& header, const std::string& payload,
                         const std::string& key = KEY, const EVP_MD* md = EVP_sha256()) {
  const std::string input = b64(header) + "." + b64(payload);
  return input + "." + mac(md, key, input);
}

const std::string HS256 = R"({"alg":"HS256","typ":"JWT"})";

// The expiry is in seconds, not milliseconds like the test clock, so callers build it from T_S.
std::string claims_until(std::int64_t exp) {
  return json{{"sub", "u1"}, {"role", "owner"}, {"exp", exp}}.dump();
}

// Fixed settings with a known key and a clock that stands still unless a test moves it.
class Jwt : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings must be installed before the holder is copied below; a copy taken earlier would not
    // share the key of these settings, and replace would not reach the code under test.
    market::install_settings(market::load_settings({{"MARKET_DATA_DIR", dir.str()}}));
    // A copy of the holder shares the installed key, as every copy of Settings does.
    secret = market::settings().jwt_secret;
    secret.replace(KEY);
    core::set_wall_clock([this] { return now.load(); });
  }
  // The installed clock captures this, so it has to be removed before the fixture is destroyed, or
  // a later clock read would use a dead object.
  void TearDown() override { core::set_wall_clock({}); }

  market::test::TempDir dir;
  market::SharedSecret secret;
  std::atomic<std::int64_t> now{T_MS};
};

}  // namespace

TEST_F(Jwt, ATokenReadsBackWithEveryClaimAndTwelveHoursOfLife) {
  // Compares the whole claims object, so an additional claim fails the test as surely as a missing
  // one. With the clock at T_MS, exp must be 1'700'000'000 + 43'200 = 1'700'043'200.
  const std::string token =
      core::make_jwt("u1", std::string("org1"), "cashier", std::string("br1"), "0123456789abcdef");
  const auto claims = core::read_jwt(token);
  ASSERT_TRUE(claims.has_value()) << token;
  EXPECT_EQ(*claims, (json{{"sub", "u1"},
                           {"org", "org1"},
                           {"role", "cashier"},
                           {"br", "br1"},
                           {"iat", T_S},
                           {"exp", T_S + 43'200},
                           {"pv", "0123456789abcdef"}}));
  EXPECT_EQ(core::ACCESS_TTL, 43'200);
}

TEST_F(Jwt, AbsentOrganisationAndBranchAreNullAndTheFingerprintDefaultsToEmpty) {
  const auto claims = core::read_jwt(core::make_jwt("u2", std::nullopt, "superadmin"));
  ASSERT_TRUE(claims.has_value());
  // The claims are present with a null value rather than left out: at() would throw for a missing
  // key.
  EXPECT_TRUE(claims->at("org").is_null());
  EXPECT_TRUE(claims->at("br").is_null());
  EXPECT_EQ(claims->at("pv"), "");
}

TEST_F(Jwt, TheHeaderNamesHs256AndTheSignatureIsHmacSha256OfTheFirstTwoParts) {
  const std::string token = core::make_jwt("u1", std::nullopt, "owner");
  const auto first = token.find('.');
  const auto last = token.rfind('.');
  // The header is compared as parsed JSON because the order of its members does not matter here.
  // The signature below is compared as text, computed over the encoded parts exactly as they stand
  // in the token.
  EXPECT_EQ(json::parse(core::base64url_decode(token.substr(0, first)).value()),
            json::parse(HS256));
  EXPECT_EQ(token.substr(last + 1), mac(EVP_sha256(), KEY, token.substr(0, last)));
}

// One token is read at four moments, so an earlier success must not carry over past the expiry.
// The limit is exclusive: exp_ms is 1'700'043'200'000, and one millisecond before it the current
// second is still 1'700'043'199, which is below exp.
TEST_F(Jwt, ATokenIsValidUntilTheSecondOfItsExpiryAndNullFromThen) {
  const std::string token = core::make_jwt("u1", std::nullopt, "owner");
  const std::int64_t exp_ms = (T_S + core::ACCESS_TTL) * 1000;
  const struct {
    std::int64_t at_ms;
    bool valid;
  } cases[] = {
      {T_MS, true},
      {exp_ms - 1, true},
      {exp_ms, false},
      {exp_ms + 86'400'000, false},
  };
  for (const auto& c : cases) {
    now = c.at_ms;
    EXPECT_EQ(core::read_jwt(token).has_value(), c.valid) << c.at_ms;
  }
}

TEST_F(Jwt, ChangedPartsOfASignedTokenAreRefused) {
  const std::string token = core::make_jwt("u1", std::nullopt, "cashier");
  const auto first = token.find('.');
  const auto last = token.rfind('.');
  const std::string header = token.substr(0, first);
  const std::string payload = token.substr(first + 1, last - first - 1);
  const std::string sig = token.substr(last + 1);
  std::string raised = core::base64url_decode(payload).value();
  // Raises the role inside otherwise untouched claims, so the old signature is the only thing that
  // gives the change away.
  raised.replace(raised.find("cashier"), 7, "owner");
  std::string flipped_sig = sig;
  // All six bits of the first character belong to the signature bytes, so this change is certain
  // to alter the decoded signature.
  flipped_sig[0] = flipped_sig[0] == 'A' ? 'B' : 'A';
  // The last character of a 43-character signature carries two unused bits; a text that
  // differs only there decodes to the same bytes and must still be refused.
  std::string unused_bits_sig = sig;
  unused_bits_sig.back() = unused_bits_sig.back() == 'A' ? 'B' : 'A';

  const struct {
    const char* what;
    std::string token;
  } cases[] = {
      {"role raised in the payload", header + "." + b64(raised) + "." + sig},
      {"signature changed", header + "." + payload + "." + flipped_sig},
      {"signature changed in its unused bits", header + "." + payload + "." + unused_bits_sig},
      {"signature cut", header + "." + payload + "." + sig.substr(0, 42)},
      {"signature dropped", header + "." + payload + "."},
      {"header re-encoded", b64(R"({"typ":"JWT","alg":"HS256"})") + "." + payload + "." + sig},
  };
  // The unchanged token must read first; otherwise the refusals below could have a cause that has
  // nothing to do with the changes.
  ASSERT_TRUE(core::read_jwt(token).has_value());
  for (const auto& c : cases) EXPECT_EQ(core::read_jwt(c.token), std::nullopt) << c.what;
}

// The payload is valid for another 60 seconds in each case, which leaves the header or the
// signature as the reason for refusal. The HS512 header over a SHA-256 signature matters most:
// that signature would pass an HS256 check, so the alg value itself must be compared, and compared
// with case.
TEST_F(Jwt, OnlyTheHs256AlgorithmIsAccepted) {
  const std::string payload = claims_until(T_S + 60);
  const std::string none_input = b64(R"({"alg":"none","typ":"JWT"})") + "." + b64(payload);
  const struct {
    const char* what;
    std::string token;
  } cases[] = {
      {"alg none without signature", none_input + "."},
      {"alg none signed with the right key", signed_token(R"({"alg":"none"})", payload)},
      {"alg HS512 signed with SHA-512",
       signed_token(R"({"alg":"HS512"})", payload, KEY, EVP_sha512())},
      {"alg HS512 signed with SHA-256", signed_token(R"({"alg":"HS512"})", payload)},
      {"alg in lower case", signed_token(R"({"alg":"hs256"})", payload)},
      {"alg missing", signed_token(R"({"typ":"JWT"})", payload)},
      {"alg not a text", signed_token(R"({"alg":256})", payload)},
      {"header a list", signed_token(R"(["HS256"])", payload)},
  };
  ASSERT_TRUE(core::read_jwt(signed_token(HS256, payload)).has_value());
  for (const auto& c : cases) EXPECT_EQ(core::read_jwt(c.token), std::nullopt) << c.what;
}

// Validity depends on the key in force at the moment of reading, not on an earlier successful
// read. Putting the first key back makes the old token valid again, which shows that replacing the
// key does not mark tokens as revoked.
TEST_F(Jwt, ReplacingTheSigningKeyEndsEveryTokenAtOnce) {
  const std::string token = core::make_jwt("u1", std::nullopt, "owner");
  ASSERT_TRUE(core::read_jwt(token).has_value());  // read once, as every request does
  secret.replace("another-key");
  EXPECT_EQ(core::read_jwt(token), std::nullopt);
  EXPECT_TRUE(core::read_jwt(core::make_jwt("u1", std::nullopt, "owner")).has_value());
  secret.replace(KEY);
  EXPECT_TRUE(core::read_jwt(token).has_value());
}

TEST_F(Jwt, AnEmptySigningKeyNeitherSignsNorAcceptsTokens) {
  secret.replace("");
  // Signing reports the unusable key by throwing, while reading answers null as it does for other
  // refused tokens.
  EXPECT_THROW(core::make_jwt("u1", std::nullopt, "owner"), std::runtime_error);
  EXPECT_EQ(core::read_jwt(signed_token(HS256, claims_until(T_S + 60), "")), std::nullopt);
}

// Each payload carries a correct signature, so the outcome rests on the payload alone. The expiry
// must be a JSON integer above the current second: T_S + 1 passes and T_S itself does not.
// 18446744073709551615 is the largest unsigned 64-bit value; converted to a signed one it would
// become -1 and wrongly look expired.
TEST_F(Jwt, SignedPayloadsWithoutAnIntegerExpiryInTheFutureAreRefused) {
  const struct {
    const char* what;
    std::string payload;
    bool valid;
  } cases[] = {
      {"expiry one second ahead", claims_until(T_S + 1), true},
      {"expiry beyond 64-bit signed", R"({"sub":"u1","exp":18446744073709551615})", true},
      {"expiry now", claims_until(T_S), false},
      {"expiry negative", claims_until(-1), false},
      {"no expiry", R"({"sub":"u1"})", false},
      {"expiry as text", R"({"sub":"u1","exp":"9999999999"})", false},
      {"expiry as fraction", R"({"sub":"u1","exp":9999999999.5})", false},
      {"expiry null", R"({"sub":"u1","exp":null})", false},
      {"payload a list", R"([{"exp":9999999999}])", false},
      {"payload a number", "9999999999", false},
      {"payload not JSON", "{exp:9999999999}", false},
      {"payload invalid UTF-8", "{\"sub\":\"\xff\",\"exp\":9999999999}", false},
      {"payload empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::read_jwt(signed_token(HS256, c.payload)).has_value(), c.valid) << c.what;
  }
}

// Several cases wrap or extend a good token, so the reader must neither trim nor skip anything
// around it. The last case is signed correctly and has not expired, but its 9000 padding
// characters encode to more than 12'000, so it is refused for its size.
TEST_F(Jwt, MalformedTextReadsAsNullWithoutFailing) {
  const std::string good = core::make_jwt("u1", std::nullopt, "owner");
  const struct {
    const char* what;
    std::string token;
  } cases[] = {
      {"empty", ""},
      {"one word", "abc"},
      {"a dot", "."},
      {"two dots", ".."},
      {"three short parts", "a.b.c"},
      {"four parts", good + ".x"},
      {"two parts", good.substr(0, good.rfind('.'))},
      {"padding added", good + "="},
      {"blank around", " " + good + " "},
      {"Bearer prefix left on", "Bearer " + good},
      {"standard Base64 alphabet", signed_token(HS256, claims_until(T_S + 60)) + "+/"},
      {"bytes above ASCII", "\xff\xfe.\xfd.\xfc"},
      {"NUL byte", good.substr(0, 10) + std::string(1, '\0') + good.substr(11)},
      {"a megabyte of letters", std::string(1 << 20, 'a')},
      {"a megabyte of dots", std::string(1 << 20, '.')},
      {"oversized but well signed",
       signed_token(HS256, json{{"exp", T_S + 60}, {"pad", std::string(9000, 'x')}}.dump())},
  };
  ASSERT_TRUE(core::read_jwt(good).has_value());
  for (const auto& c : cases) EXPECT_EQ(core::read_jwt(c.token), std::nullopt) << c.what;
}
