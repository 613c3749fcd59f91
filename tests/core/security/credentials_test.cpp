/*
 * Checks password hashing, digests, random tokens and the fingerprint taken from a user's password
 * and PIN hashes. Hashes come from hash_password or, when a test needs other costs, variants or
 * versions, straight from the argon2 library, and verify_password has to judge them by the
 * parameters inside the string. Damaged strings are made by editing valid ones. Digests, HMACs and
 * fingerprints are compared with fixed values, while tokens are checked by length, by decoding and
 * for repeats.
 */
#include "market/core/security/credentials.hpp"

#include <argon2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "market/core/text/base64_decode.hpp"
#include "market/core/text/hex.hpp"

namespace core = market::core;

namespace {

// A hash string made with chosen costs, as another computer or an older build may have.
std::string argon2_string(argon2_type type, std::uint32_t t, std::uint32_t m, std::uint32_t p,
                          const std::string& pw, argon2_version version = ARGON2_VERSION_13) {
  // A fixed salt of 16 bytes makes the result the same on every run.
  const std::string salt = "sixteen byte slt";
  // Filled with NUL bytes, so the end of the text can be found after the library has written into
  // it.
  std::string out(argon2_encodedlen(t, m, p, salt.size(), 32, type) + 8, '\0');
  const int rc = argon2_hash(t, m, p, pw.data(), pw.size(), salt.data(), salt.size(), nullptr, 32,
                             out.data(), out.size(), type, version);
  EXPECT_EQ(rc, ARGON2_OK) << argon2_error_message(rc);
  // Drops the unused rest of the buffer. NUL bytes left at the end would be part of the
  // std::string, and verify_password is expected to refuse such a string.
  out.resize(out.find('\0'));
  return out;
}

// Replaces the first match only. A missing match is reported here with both texts, so a case
// cannot go on with an unchanged string.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  return text.replace(at, from.size(), to);
}

}  // namespace

TEST(PasswordHash, IsAStandardArgon2idStringThatVerifies) {
  const std::string h = core::hash_password("Parola123");
  // rfind with position 0 can match only at the start, so this tests the prefix. The costs are
  // 19456 KiB, which is 19 MiB, two passes and one lane.
  EXPECT_EQ(h.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << h;
  EXPECT_TRUE(core::verify_password(h, "Parola123"));
  EXPECT_FALSE(core::verify_password(h, "Parola124"));
}

// Every call draws a new salt, so equal passwords cannot be recognised by equal hashes.
TEST(PasswordHash, HashingTheSameTextTwiceGivesTwoStringsThatBothVerify) {
  const std::string a = core::hash_password("1234");
  const std::string b = core::hash_password("1234");
  EXPECT_NE(a, b);
  EXPECT_TRUE(core::verify_password(a, "1234"));
  EXPECT_TRUE(core::verify_password(b, "1234"));
}

// Dropping the last byte must make the check fail, which shows that the full length counts. For
// "a\0b" the shorter text is "a\0": code that stopped at the NUL would see "a" both times and
// accept it. The explicit length 3 keeps that NUL in the string.
TEST(PasswordHash, TurkishAndLongPasswordsRoundTripByteForByte) {
  const std::string passwords[] = {"Şifre-İğdır-ılık", std::string(5000, 'x'),
                                   std::string("a\0b", 3)};
  for (const std::string& pw : passwords) {
    const std::string h = core::hash_password(pw);
    EXPECT_TRUE(core::verify_password(h, pw)) << pw.size();
    EXPECT_FALSE(core::verify_password(h, pw.substr(0, pw.size() - 1))) << pw.size();
  }
}

// The costs are read from the hash string and not from the current defaults, so hashes made
// elsewhere still work. A string without a version field is taken as version 1.0, written v=16.
// The last case uses 16 passes and 16 lanes, the highest values accepted, with 128 KiB, which is
// the least argon2 allows for 16 lanes.
TEST(PasswordVerify, StringsMadeWithOtherCostsVariantsAndVersionsVerifyByTheirOwnParameters) {
  const struct {
    const char* what;
    std::string hash;
  } cases[] = {
      {"argon2id, tiny costs", argon2_string(Argon2_id, 1, 8, 1, "gizli")},
      {"argon2id, 64 MiB and 4 lanes", argon2_string(Argon2_id, 3, 65536, 4, "gizli")},
      {"argon2i", argon2_string(Argon2_i, 2, 4096, 1, "gizli")},
      {"argon2d", argon2_string(Argon2_d, 2, 4096, 2, "gizli")},
      {"version 1.0", argon2_string(Argon2_id, 2, 1024, 1, "gizli", ARGON2_VERSION_10)},
      {"version field left out (1.0)",
       replaced(argon2_string(Argon2_id, 2, 1024, 1, "gizli", ARGON2_VERSION_10), "v=16$", "")},
      {"costs at the verify limits", argon2_string(Argon2_id, 16, 128, 16, "gizli")},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(core::verify_password(c.hash, "gizli")) << c.what << ": " << c.hash;
    // The wrong password differs only in its last letter, a dotless ı.
    EXPECT_FALSE(core::verify_password(c.hash, "gizlı")) << c.what;
  }
}

TEST(PasswordVerify, FalseWithoutFailingForEveryHashOrPasswordThatMustNotPass) {
  const std::string good = core::hash_password("parola1");
  const struct {
    const char* what;
    // Optional, because an account may have no hash at all; that case must give false just like an
    // empty string.
    std::optional<std::string> hash;
    std::string pw;
  } cases[] = {
      {"absent hash", std::nullopt, "parola1"},
      {"empty hash", "", "parola1"},
      {"empty password", good, ""},
      {"wrong password", good, "parola2"},
      {"other letter case", good, "Parola1"},
      {"password stored in the clear", "parola1", "parola1"},
      {"digest of the password", core::sha256("parola1"), "parola1"},
      {"bcrypt string", "$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW", "parola1"},
      {"variant word changed", replaced(good, "$argon2id$", "$argon2i$"), "parola1"},
      {"unknown variant", replaced(good, "$argon2id$", "$argon2x$"), "parola1"},
      {"cut short", good.substr(0, good.size() - 10), "parola1"},
      {"NUL byte after a valid string", good + std::string("\0x", 2), "parola1"},
      {"prefix only", "$argon2id$", "parola1"},
      {"costs missing", "$argon2id$v=19$$c2l4dGVlbiBieXRlIHNsdA$aGFzaA", "parola1"},
      {"memory not a number", replaced(good, "m=19456", "m=abc"), "parola1"},
      {"memory beyond 64 bits", replaced(good, "m=19456", "m=99999999999999999999999"), "parola1"},
      {"costs out of order", replaced(good, "m=19456,t=2", "t=2,m=19456"), "parola1"},
  };
  // A malformed string must lead to false and not to an exception, since a throw here would fail
  // the test.
  for (const auto& c : cases) {
    EXPECT_FALSE(core::verify_password(c.hash, c.pw)) << c.what;
  }
}

// The limits are 16 passes, 16 lanes and 262144 KiB, which is 256 MiB; 17, 17 and 262145 lie just
// beyond them. The first two hashes are real ones for this password, so only the limits can make
// them fail.
TEST(PasswordVerify, CostsBeyondTheLimitsAreRefusedBeforeAnyWorkEvenForTheRightPassword) {
  const struct {
    const char* what;
    std::string hash;
  } cases[] = {
      {"17 passes", argon2_string(Argon2_id, 17, 8, 1, "gizli")},
      {"17 lanes", argon2_string(Argon2_id, 1, 136, 17, "gizli")},
      // Would ask for 4 TiB of memory if it were attempted.
      {"4 TiB of memory",
       replaced(argon2_string(Argon2_id, 1, 8, 1, "gizli"), "m=8,", "m=4294967295,")},
      {"one KiB above the memory limit",
       replaced(argon2_string(Argon2_id, 1, 8, 1, "gizli"), "m=8,", "m=262145,")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(core::verify_password(c.hash, "gizli")) << c.what;
  }
}

// The empty text has a digest too, and the Turkish text shows that its UTF-8 bytes go in
// unchanged.
TEST(Digest, IsTheSha256OfTheUtf8BytesInLowercaseHex) {
  const struct {
    std::string text;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"Iğdır ılık şişe", "ec072cd05ea0e87eeed569082b651eee921909669bf164ce50c021d274b2247c"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::sha256(c.text), c.hex) << c.text;
}

TEST(Hmac, MatchesTheRfc4231TestVectors) {
  // hmac_sha256 returns raw bytes, so they are turned into hex before they are compared with the
  // published vectors.
  EXPECT_EQ(core::hex_lower(core::hmac_sha256(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(core::hex_lower(core::hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(RandomToken, HasFourBase64CharactersPerThreeBytesAndNeverRepeats) {
  const std::string token = core::new_token();
  // 36 random bytes give 36 / 3 * 4 = 48 characters.
  EXPECT_EQ(token.size(), 48u);
  const auto bytes = core::base64url_decode(token);
  ASSERT_TRUE(bytes.has_value()) << token;
  EXPECT_EQ(bytes->size(), 36u);

  // Each character carries six bits and no padding is added, so 16 bytes, or 128 bits, need 22
  // characters and 32 bytes need 43.
  const struct { std::size_t n, chars; } sizes[] = {{1, 2}, {2, 3}, {3, 4}, {16, 22}, {32, 43}};
  for (const auto& s : sizes) {
    const std::string t = core::new_token(s.n);
    EXPECT_EQ(t.size(), s.chars) << s.n;
    // If decoding fails, the empty fallback gives size 0, which shows up as an ordinary mismatch.
    EXPECT_EQ(core::base64url_decode(t).value_or("").size(), s.n) << t;
  }

  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) seen.insert(core::new_token());
  EXPECT_EQ(seen.size(), 100u);
}

// Sixteen hex digits are the first eight bytes of the digest. The bar is there even when one or
// both hashes are empty.
TEST(PasswordFingerprint, IsTheFirstSixteenDigitsOfTheDigestOfBothHashesJoinedByABar) {
  const struct {
    std::string password_hash, pin_hash;
    const char* fingerprint;
  } cases[] = {
      // sha256("|"), sha256("a|b"), sha256("$argon2id$x|"), sha256("|$argon2id$y")
      {"", "", "cbe5cfdf7c2118a9"},
      {"a", "b", "0eab8a0a3380abf4"},
      {"$argon2id$x", "", "7cc69a47f03a9a3d"},
      {"", "$argon2id$y", "63474b2c45470b5e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::parola_izi(c.password_hash, c.pin_hash), c.fingerprint)
        << c.password_hash << "|" << c.pin_hash;
  }
}

// Hashing the same secret again gives a new salt and so a new fingerprint; setting the same
// password once more therefore counts as a change.
TEST(PasswordFingerprint, ChangesWhenEitherHashChangesEvenToTheSameSecret) {
  const std::string pw = core::hash_password("parola1");
  const std::string pin = core::hash_password("1234");
  const std::string before = core::parola_izi(pw, pin);
  EXPECT_NE(core::parola_izi(core::hash_password("parola1"), pin), before);
  EXPECT_NE(core::parola_izi(pw, core::hash_password("1234")), before);
  EXPECT_NE(core::parola_izi(pw, ""), before);
  EXPECT_NE(core::parola_izi("", pin), before);
  // The bar keeps a hash moved from one side to the other from giving the same text.
  EXPECT_NE(core::parola_izi(pw, ""), core::parola_izi("", pw));
  // The same two hashes still give the same fingerprint, so the differences above come from the
  // inputs alone.
  EXPECT_EQ(core::parola_izi(pw, pin), before);
}
