/*
 * Feeds scanner texts to gs1::parse and compares the whole resulting record, as JSON, with an
 * expected one. The tables follow the order of the parser's work: outer white space and symbology
 * identifiers go first, then the text is read as parenthesised elements, as a raw element string,
 * or as a plain barcode. Date conversion has its own table, and a large set of cut and random
 * scans checks that the rules hold on broken input. The lookup keys, derived from a parsed record,
 * are tested at the end.
 */
#include "market/core/codes/gs1.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "market/core/text/utf8.hpp"

using nlohmann::json;
namespace gs1 = market::core::gs1;

namespace {

// As a std::string it lets literals be joined with +, and it keeps the hex escape apart from
// digits that follow it.
const std::string GS = "\x1d";

// The element string of the documented example: GTIN, serial, expiry and lot.
const std::string GTIN = "0108690000000017";

// Going through the JSON conversion tests the key names and the nulls for absent fields along with
// the parser.
json parsed(const std::string& scan) {
  return json(gs1::parse(scan));
}

// Expected record of a GS1 scan. nullptr stands for an element that was not found, which differs
// from "" for one found without data. The ean13 value drops a single leading zero: 08690000000017
// gives 8690000000017, while a GTIN without one is repeated as it is.
json gs1_record(const std::string& raw, const std::string& gtin, json serial, json lot, json skt,
                json uretim) {
  const std::string ean13 = gtin.starts_with('0') ? gtin.substr(1) : gtin;
  return {{"raw", raw}, {"is_gs1", true}, {"gtin", gtin},     {"serial", serial},
          {"lot", lot}, {"skt", skt},     {"uretim", uretim}, {"ean13", ean13}};
}

// A plain record has no element keys at all, not even null ones; comparing whole objects would
// show any extra key.
json plain_record(const std::string& raw, const std::string& barcode) {
  return {{"raw", raw}, {"is_gs1", false}, {"barcode", barcode}};
}

struct Scan {
  const char* what;
  std::string input;
  json expected;
};

void expect_all(const std::vector<Scan>& scans) {
  for (const auto& scan : scans) {
    // Printing the input as JSON makes a group separator visible as an escape in the failure
    // message.
    EXPECT_EQ(parsed(scan.input), scan.expected) << scan.what << ": " << json(scan.input);
  }
}

}  // namespace

// The three records differ only in raw, which keeps the scan as sent, identifier included. The
// date after 17 has a fixed length of six, so 10 can follow it without a separator. The GTIN's
// last digit does not fit the modulo-ten rule, which would give 2, yet it is accepted: parsing
// does not verify check digits.
TEST(Gs1Parse, RawAndParenthesisedFormsGiveTheSameElements) {
  const std::string raw = "]d2" + GTIN + "21ABC123" + GS + "17271231" + "10LOT42";
  const std::string parens = "(01)08690000000017(21)ABC123(17)271231(10)LOT42";
  const std::string bare = GTIN + "21ABC123" + "17271231" + "10LOT42";
  const auto expect = [](const std::string& input) {
    return gs1_record(input, "08690000000017", "ABC123", "LOT42", "2027-12-31", nullptr);
  };
  expect_all({
      {"raw element string", raw, expect(raw)},
      {"parenthesised", parens, expect(parens)},
      {"no separator: the serial ends where 17 and six digits begin", bare, expect(bare)},
  });
}

// Whatever shape the separator has, the elements come out the same and raw keeps the shape that
// was sent. A run of separators counts as one, so no empty element ends the walk.
TEST(Gs1Parse, SeparatorsMayBeSentInSeveralShapes) {
  const auto rec = [&](const std::string& raw) {
    return gs1_record(raw, "08690000000017", "X", "L", nullptr, nullptr);
  };
  expect_all({
      {"bar", GTIN + "|21X|10L", rec(GTIN + "|21X|10L")},
      {"textual GS", GTIN + "<GS>21X<GS>10L", rec(GTIN + "<GS>21X<GS>10L")},
      {"group separator", GTIN + GS + "21X" + GS + "10L", rec(GTIN + GS + "21X" + GS + "10L")},
      {"repeated separators", GTIN + GS + GS + "21X" + GS + GS + GS + "10L",
       rec(GTIN + GS + GS + "21X" + GS + GS + GS + "10L")},
  });
}

// Identifiers are tried one after another, each a single time. In the reversed pair ]C1 is
// removed, but the remainder then starts with ]d2 instead of 01 and falls through to a plain
// barcode.
TEST(Gs1Parse, SymbologyIdentifiersAreRemovedOnceEachInTheirOrder) {
  const json parens_a = gs1_record("]C1(01)A", "A", nullptr, nullptr, nullptr, nullptr);
  expect_all({
      {"]C1 before the parenthesised form", "]C1(01)A", parens_a},
      {"]Q3", "]Q3" + GTIN,
       gs1_record("]Q3" + GTIN, "08690000000017", nullptr, nullptr, nullptr, nullptr)},
      {"]e0", "]e0" + GTIN,
       gs1_record("]e0" + GTIN, "08690000000017", nullptr, nullptr, nullptr, nullptr)},
      {"]d2 then ]C1 both go", "]d2]C1" + GTIN,
       gs1_record("]d2]C1" + GTIN, "08690000000017", nullptr, nullptr, nullptr, nullptr)},
      {"]C1 then ]d2: ]d2 was tested first, so it stays", "]C1]d2" + GTIN,
       plain_record("]C1]d2" + GTIN, "]d2" + GTIN)},
      {"an identifier alone", "]d2", plain_record("]d2", "")},
  });
}

// Unlike symbology identifiers, the outer white space and separators are missing from raw as well.
// They are mixed here, so stripping one kind and then the other a single time would leave some
// behind.
TEST(Gs1Parse, WhiteSpaceAndSeparatorsAroundTheScanAreRemoved) {
  const std::string scan = GS + " \t" + GTIN + "21S" + GS + "\r\n " + GS;
  const json expected = gs1_record(GTIN + "21S", "08690000000017", "S", nullptr, nullptr, nullptr);
  EXPECT_EQ(parsed(scan), expected);
  EXPECT_EQ(parsed("\xc2\xa0" + GTIN + "\xe3\x80\x80")["raw"], GTIN);  // NBSP, ideographic space
}

TEST(Gs1Parse, TheWalkKeepsInStepAndCutsFieldsToTheirLimits) {
  const std::string serial25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::string wide25 = [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += "ş";
    return s;
  }();
  // Each ş takes two bytes, so 40 bytes are the first 20 characters.
  const std::string wide20 = wide25.substr(0, 40);
  const auto rec = [](const std::string& raw, json serial, json lot, json skt, json uretim) {
    return gs1_record(raw, "08690000000017", serial, lot, skt, uretim);
  };
  // The limit shortens only the stored value; the walk still resumes at the separator. If it went
  // on after 20 characters, it would read UV as the next identifier and lose the lot.
  const std::string s1 = GTIN + "21" + serial25 + GS + "10LOT";
  const std::string s2 = GTIN + "21" + wide25 + GS + "10LOT";
  // A serial without a separator may be ended by a following element, but not at its very first
  // character, or this one would be empty with ABC as the lot.
  const std::string s3 = GTIN + "2110ABC";
  const std::string s4 = GTIN + "1017271231";
  const std::string s5 = GTIN + "21SER11250101";
  const std::string s6 = GTIN + "21SER10X";
  // Stepping over unused fields needs their exact lengths: 18 digits after 00, six after 15, two
  // characters after 20. One off, and the 21 behind them would not be found.
  const std::string s7 = GTIN + "00123456789012345678" + "15270101" + "20AB" + "21S";
  const std::string s8 =
      GTIN + "240ABC" + GS + "241" + GS + "30" + "5" + GS + "37" + "9" + GS + "21S";
  const std::string s9 = GTIN + "10" + std::string(30, 'L') + GS + "21S";
  const std::string s10 = GTIN + "21S" + GS + "21T";
  expect_all({
      {"serial over 20 characters", s1, rec(s1, serial25.substr(0, 20), "LOT", nullptr, nullptr)},
      {"limit counts code points", s2, rec(s2, wide20, "LOT", nullptr, nullptr)},
      {"a serial starting with 10 is not cut there", s3,
       rec(s3, "10ABC", nullptr, nullptr, nullptr)},
      {"the lot is never cut", s4, rec(s4, nullptr, "17271231", nullptr, nullptr)},
      {"serial cut before 11 and six digits", s5, rec(s5, "SER", nullptr, nullptr, "2025-01-01")},
      {"serial cut before 10 and one character", s6, rec(s6, "SER", "X", nullptr, nullptr)},
      {"fixed fields 00, 15 and 20 are stepped over", s7, rec(s7, "S", nullptr, nullptr, nullptr)},
      {"variable fields 240, 241, 30 and 37 are stepped over", s8,
       rec(s8, "S", nullptr, nullptr, nullptr)},
      {"a long lot is cut and the walk goes on", s9,
       rec(s9, "S", std::string(20, 'L'), nullptr, nullptr)},
      {"a repeated AI keeps its last value", s10, rec(s10, "T", nullptr, nullptr, nullptr)},
  });
}

// Elements read before the walk stops are kept. The length of an unknown AI is not known, so the
// 21S behind 99ABC is lost. Incomplete data is treated by field: a serial at the very end becomes
// "", a short date becomes null, and a short GTIN, 123 here, is kept as it is.
TEST(Gs1Parse, UnknownOrCutShortElementsEndTheWalkQuietly) {
  const auto rec = [](const std::string& raw, json serial, json skt) {
    return gs1_record(raw, "08690000000017", serial, nullptr, skt, nullptr);
  };
  expect_all({
      {"unknown AI 99", GTIN + "99ABC21S", rec(GTIN + "99ABC21S", nullptr, nullptr)},
      {"unknown AI after a serial", GTIN + "21S" + GS + "9",
       rec(GTIN + "21S" + GS + "9", "S", nullptr)},
      {"AI without data at the end", GTIN + "21", rec(GTIN + "21", "", nullptr)},
      {"fixed field cut short", GTIN + "172712", rec(GTIN + "172712", nullptr, nullptr)},
      {"fixed AI with no data", GTIN + "17", rec(GTIN + "17", nullptr, nullptr)},
      {"half an AI", GTIN + "2", rec(GTIN + "2", nullptr, nullptr)},
      {"three-digit AI cut short", GTIN + "24", rec(GTIN + "24", nullptr, nullptr)},
      {"a GTIN that is not first", "02" + std::string(14, '1') + "01123",
       gs1_record("02" + std::string(14, '1') + "01123", "123", nullptr, nullptr, nullptr,
                  nullptr)},
  });
}

// A raw element string must open with 01 or 02 and fourteen digits, sixteen characters in all;
// otherwise the scan is a plain barcode. So is one that yields no GTIN, as with 02 alone. In
// barcode the separators become the group separator, while raw keeps them as sent. Broken UTF-8 is
// repaired in both.
TEST(Gs1Parse, PlainBarcodesComeBackCleaned) {
  expect_all({
      {"EAN-13", "8690000000017", plain_record("8690000000017", "8690000000017")},
      {"02 without AI 01", "0208690000000017",
       plain_record("0208690000000017", "0208690000000017")},
      {"01 with a letter among the first sixteen", "010869000000001A21S",
       plain_record("010869000000001A21S", "010869000000001A21S")},
      {"fifteen characters", "010869000000001", plain_record("010869000000001", "010869000000001")},
      {"separators normalised", "AB|C<GS>D", plain_record("AB|C<GS>D", "AB" + GS + "C" + GS + "D")},
      {"Code 128 with an identifier", "]C1ABC-42", plain_record("]C1ABC-42", "ABC-42")},
      {"empty", "", plain_record("", "")},
      {"only white space", " \t" + GS, plain_record("", "")},
      {"broken UTF-8 becomes U+FFFD",
       "A\xff"
       "B",
       plain_record("A\xef\xbf\xbd"
                    "B",
                    "A\xef\xbf\xbd"
                    "B")},
  });
}

// Any parenthesised number ends the data before it, even (12345), which is too long to be an AI
// and whose own data X is dropped. A record is GS1 only if 01 was present: (0100)5 has a
// well-formed AI but no GTIN, so the full text becomes the barcode, whereas (01) without data
// still counts.
TEST(Gs1Parse, ParenthesisedFormTakesAnyTwoToFourDigitAi) {
  expect_all({
      {"data runs to the next parenthesis", "(01)123(12345)X(21)S",
       gs1_record("(01)123(12345)X(21)S", "123", "S", nullptr, nullptr, nullptr)},
      {"GS around data removed, spaces kept", "(01) 123 " + GS + "(10)" + GS + "L" + GS + "(21)S",
       gs1_record("(01) 123 " + GS + "(10)" + GS + "L" + GS + "(21)S", " 123 ", "S", "L", nullptr,
                  nullptr)},
      {"lengths not checked", "(01)" + std::string(30, '9') + "(21)" + std::string(30, 'S'),
       gs1_record("(01)" + std::string(30, '9') + "(21)" + std::string(30, 'S'),
                  std::string(30, '9'), std::string(30, 'S'), nullptr, nullptr, nullptr)},
      {"repeated AI: the last wins", "(01)111(01)0222",
       gs1_record("(01)111(01)0222", "0222", nullptr, nullptr, nullptr, nullptr)},
      {"four-digit AI is not 01", "(0100)5", plain_record("(0100)5", "(0100)5")},
      {"one digit", "(1)5", plain_record("(1)5", "(1)5")},
      {"unclosed", "(01", plain_record("(01", "(01")},
      {"empty data", "(01)", gs1_record("(01)", "", nullptr, nullptr, nullptr, nullptr)},
  });
}

TEST(Gs1Parse, DatesFollowTheYymmddRule) {
  struct Date {
    const char* data;
    json expected;
  };
  // The year is always 2000 plus the two digits, so 99 means 2099. Day 00 is replaced by the
  // month's last day, which is why it needs a real month: 240200 gives February 29 and 271300
  // gives null.
  const Date dates[] = {
      {"271231", "2027-12-31"},
      {"991231", "2099-12-31"},
      {"000101", "2000-01-01"},
      {"240200", "2024-02-29"},  // day 00: last day, leap year
      {"250200", "2025-02-28"},
      {"000200", "2000-02-29"},
      {"270400", "2027-04-30"},
      {"270000", "2027-00-31"},  // month 00 counts as January but is written as it is
      {"271332", "2027-13-32"},  // otherwise month and day are not checked
      {"271300", nullptr},       // day 00 of a month that does not exist
      {"27123", nullptr},
      {"2712311", nullptr},
      {"2712AB", nullptr},
      {"", nullptr},
      {"٢٧١٢٣١", nullptr},
  };
  for (const auto& d : dates) {
    // The parenthesised form does not check lengths, so data of five, seven or no digits reaches
    // the date rule whole. The leading (01)1 makes this a GS1 record; a plain one has no skt or
    // uretim key, and reading a missing key from a const json is undefined.
    const std::string scan = std::string("(01)1(17)") + d.data + "(11)" + d.data;
    const json record = parsed(scan);
    EXPECT_EQ(record["skt"], d.expected) << d.data;
    EXPECT_EQ(record["uretim"], d.expected) << d.data;
  }
}

TEST(Gs1Parse, SurvivesRandomAndTruncatedScans) {
  const std::string samples[] = {
      "]d2" + GTIN + "21ABC123" + GS + "17271231" + "10LOT42",
      "(01)08690000000017(21)ABC123(17)271231(10)LOT42",
      GTIN + "<GS>21X|10L" + GS + "240" + std::string(40, 'Z'),
  };
  // The pieces favour what the parser looks for, plus invalid and cut-off UTF-8. The zero byte is
  // built by count, as a literal would end before it.
  const std::string pieces[] = {
      "0", "1", "2",    "7", "01", "10",  "17",   "21", "240",      "(",
      ")", "|", "<GS>", GS,  " ",  "]d2", "\xff", "ş",  "\xe2\x82", std::string(1, '\0')};
  // The fixed seed makes a failure repeatable on the same standard library.
  std::mt19937 random(20240501);
  std::vector<std::string> scans;
  for (const auto& sample : samples) {
    for (std::size_t n = 0; n <= sample.size(); ++n) scans.push_back(sample.substr(0, n));
  }
  for (int i = 0; i < 20000; ++i) {
    // Every second scan opens with a complete GTIN element, because random text would hardly ever
    // reach the walk.
    std::string scan = i % 2 == 0 ? GTIN : "";
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int k = 0; k < count; ++k) {
      if (random() % 4 == 0) {
        scan += static_cast<char>(random() % 256);
      } else {
        scan += pieces[random() % std::size(pieces)];
      }
    }
    scans.push_back(scan);
  }
  for (const auto& scan : scans) {
    gs1::Record record;
    ASSERT_NO_THROW(record = gs1::parse(scan)) << json(scan);
    std::string text;
    // dump throws on invalid UTF-8, so this proves that the parser repaired each string it stored.
    ASSERT_NO_THROW(text = json(record).dump()) << "record is not valid UTF-8";
    // Only the walk of a raw element string limits lengths; the parenthesised form does not.
    if (record.is_gs1 && (record.raw.starts_with("01") || record.raw.starts_with("02"))) {
      for (const auto* field : {&record.serial, &record.lot}) {
        if (*field) {
          EXPECT_LE(market::core::char_count(**field), 20u) << text;
        }
      }
    }
    for (const auto* date : {&record.skt, &record.uretim}) {
      if (*date) {
        // Month and day are written as two digits even when out of range, so the length is 10 for
        // any date.
        EXPECT_EQ((*date)->size(), 10u) << text;
      }
    }
  }
}

TEST(Gs1LookupKeys, GtinThenEan13ForGs1CodesOtherwiseTheBarcode) {
  struct Case {
    std::string scan;
    std::vector<std::string> keys;
  };
  // Empty keys and repeats are left out: (01)0 has the GTIN 0 and an empty ean13, so only 0
  // remains. The space after ]C1 stays in the key because white space is trimmed before the
  // identifier is removed.
  const Case cases[] = {
      {GTIN, {"08690000000017", "8690000000017"}},
      {"(01)8690000000017", {"8690000000017"}},  // no leading 0: searched once
      {"(01)(21)S", {}},
      {"(01)0", {"0"}},
      {"]C1 8690000000012", {" 8690000000012"}},
      {"8690000000012", {"8690000000012"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(gs1::lookup_keys(gs1::parse(c.scan)), c.keys) << c.scan;
}
