/*
 * Checks how the codes scanned for one sale item are matched to its product, and what is taken
 * from them: the cleaned codes, the serials and the quantity per lot. The products are rows built
 * in memory and the wall clock is fixed, so no database is needed and expiry dates give the same
 * result on any day. Refusals are compared by message, code and status.
 */
#include "market/services/trade/sale_codes.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// In milliseconds since the epoch. It is 07:00 in UTC, so the date is 8 November in both zones.
constexpr std::int64_t NOV_8_2026 = 1794121200000;  // 10:00 in Istanbul

// The row is never saved. The given fields are set after the name and may replace it.
db::RowPtr product(const json& fields) {
  db::RowPtr row = db::Row::create(db::models::products());
  row->set("name", "İlaç");
  for (const auto& [column, value] : fields.items()) row->set(column, db::Value(value));
  return row;
}

// A DataMatrix text of GTIN 08691234567890 in the parenthesised form.
std::string matrix(const std::string& serial, const std::string& lot = "",
                   const std::string& expiry = "271231") {
  // matrix("S1", "L1") gives "(01)08691234567890(21)S1(17)271231(10)L1". The expiry is written as
  // year, month and day with two digits each; an empty expiry or lot leaves its element out.
  std::string text = "(01)08691234567890(21)" + serial;
  if (!expiry.empty()) text += "(17)" + expiry;
  if (!lot.empty()) text += "(10)" + lot;
  return text;
}

class VerifyCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    core::set_wall_clock([] { return NOV_8_2026; });
  }
  // The clock is shared by the whole process, so it must be given back or later tests would run on
  // the fixed day.
  void TearDown() override { core::set_wall_clock(nullptr); }

  core::scale::Settings scale;
  db::RowPtr drug = product({{"gtin", "08691234567890"}});
};

// Fails when the call returns normally or when any of the three fields differs. An exception of
// another type is not caught here and fails the test by itself.
void expect_refusal(const std::function<void()>& call, const std::string& message,
                    const std::string& code) {
  try {
    call();
    ADD_FAILURE() << "accepted, expected: " << message;
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, message);
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(e.status, 400);
  }
}

TEST_F(VerifyCodes, SerialNumberedScansFormLotGroupsInTheOrderFirstSeen) {
  // Three serials match a quantity of 3000. S1 and S3 share L1, which gets 2000 and stays ahead of
  // L2 because it was seen first. The space and the trailing separator character around the first
  // scan are gone from the returned codes.
  const auto out = verify_codes(
      *drug, 3000,
      {" " + matrix("S1", "L1") + "\x1d", matrix("S2", "L2", "280630"), matrix("S3", "L1")}, true,
      scale);
  EXPECT_EQ(out.codes, (std::vector<std::string>{matrix("S1", "L1"), matrix("S2", "L2", "280630"),
                                                 matrix("S3", "L1")}));
  EXPECT_EQ(out.serials, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(out.lots,
            (std::vector<LotGroup>{{"L1", "2027-12-31", 2000}, {"L2", "2028-06-30", 1000}}));
}

TEST_F(VerifyCodes, AcceptsTheProductsOwnKeysInEveryForm) {
  db::RowPtr bread = product({{"barcode", "8691234567890"}, {"code", "EKM-1"}});
  // A barcode stored with 14 digits must also match its 13-digit form, and a GTIN likewise, so a
  // leading zero makes no difference.
  db::RowPtr padded = product({{"barcode", "08691234567890"}});
  const struct {
    db::RowPtr product;
    std::string scan;
  } cases[] = {
      {bread, "8691234567890"},  {bread, "EKM-1"},        {bread, "(01)08691234567890"},
      {padded, "8691234567890"}, {drug, "8691234567890"}, {drug, "]d2(01)08691234567890"},
  };
  for (const auto& c : cases) {
    const auto out = verify_codes(*c.product, 1000, {c.scan, "  "}, true, scale);
    // The code comes back as it was scanned, not in the form used for matching, and the blank scan
    // is dropped. Without a serial there is neither a serial nor a lot entry.
    EXPECT_EQ(out.codes, std::vector<std::string>{c.scan}) << c.scan;
    EXPECT_TRUE(out.serials.empty());
    EXPECT_TRUE(out.lots.empty());
  }
  // With the flag false an empty list of scans is accepted; with true it is refused, as the first
  // refusal case below shows.
  EXPECT_TRUE(verify_codes(*bread, 1000, {}, false, scale).codes.empty());
}

TEST_F(VerifyCodes, AScaleLabelWithTheProductsPluIsAccepted) {
  db::RowPtr cheese = product({{"scale_item", true}, {"plu", "42"}});
  const auto out = verify_codes(*cheese, 1250, {"2700042012501"}, true, scale);
  EXPECT_EQ(out.codes, std::vector<std::string>{"2700042012501"});
  // The same label is refused once the product's plu is 43, so being a scale item is not enough.
  db::RowPtr other = product({{"scale_item", true}, {"plu", "43"}});
  expect_refusal([&] { verify_codes(*other, 1250, {"2700042012501"}, true, scale); },
                 "İlaç: okutulan kod bu ürüne ait değil (2700042012501)", "barkod");
}

TEST_F(VerifyCodes, RefusesWithTheScreensMessages) {
  // Longer than the 40 characters of a code that the message quotes.
  const std::string long_code(50, '7');
  // Each case breaks one rule. The repeated serial comes with a quantity of 2000, so the number of
  // scans fits and only the repetition can be the cause. An expired code is refused with "hata",
  // the others with "barkod".
  const struct {
    const char* rule;
    std::int64_t qty;
    std::vector<std::string> scans;
    std::string message;
    std::string code;
  } cases[] = {
      {"nothing scanned",
       1000,
       {" ", ""},
       "İlaç: barkodu / karekodu okutulmadı. Ürünü okuyucuyla okutun.",
       "barkod"},
      {"a code of another product",
       1000,
       {long_code},
       "İlaç: okutulan kod bu ürüne ait değil (" + std::string(40, '7') + ")",
       "barkod"},
      {"the same serial twice",
       2000,
       {matrix("S1"), matrix("S1")},
       "İlaç: aynı karekod iki kez okutulmuş (seri S1)",
       "barkod"},
      {"an expired code",
       1000,
       {matrix("S1", "L1", "261107")},
       "İlaç: karekoddaki son kullanma tarihi geçmiş (2026-11-07). Satılamaz.",
       "hata"},
      {"serials mixed with a plain scan",
       2000,
       {matrix("S1"), "8691234567890"},
       "İlaç: karekodlu üründe her birimin karekodunu okutun",
       "barkod"},
      {"fewer codes than units",
       2500,
       {matrix("S1"), matrix("S2")},
       "İlaç: miktar 2.5, okutulan karekod 2. Her birim için karekod okutulmalı.",
       "barkod"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    expect_refusal([&] { verify_codes(*drug, c.qty, c.scans, true, scale); }, c.message, c.code);
  }
}

// The expiry day itself still counts as valid: 261108 passes on 8 November, while 261107 is
// refused above.
TEST_F(VerifyCodes, ACodeExpiringTodayIsStillSold) {
  EXPECT_EQ(verify_codes(*drug, 1000, {matrix("S1", "L1", "261108")}, true, scale).lots,
            (std::vector<LotGroup>{{"L1", "2026-11-08", 1000}}));
}

TEST_F(VerifyCodes, ScansThatAreNotUtf8AreKeptAsValidText) {
  // The byte FF is not valid UTF-8 and is replaced by U+FFFD, the bytes EF BF BD. The comparison
  // uses the replaced text, so this product matches.
  db::RowPtr odd = product({{"code", "A\xEF\xBF\xBD"}});
  EXPECT_EQ(verify_codes(*odd, 1000, {"A\xff"}, true, scale).codes,
            std::vector<std::string>{"A\xEF\xBF\xBD"});
}

}  // namespace
}  // namespace market::services
