/*
 * Checks check_regulatory, which takes a basket of product rows, the sale's input as JSON, an
 * optional party row and the sale settings, and either throws a core::BizError or returns the
 * fields stored with the sale. One table holds refusals with their exact message and code, and a
 * second holds sales that must pass. The remaining tests pin how the returned fields are gathered
 * from input and party, and how the area is parsed. The baskets mostly reuse the product rows
 * built once below.
 */
#include "market/services/regulatory/rules.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "tests/support/rows.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Passes the checksum of Turkish identity numbers: digits 1, 3, 5, 7 and 9 add up to 2, 2 × 7 less
// the even places (0) is 14, so the tenth digit is 4, and the first ten digits add up to 6, the
// eleventh. By the same sums 12345678901 fails, since its tenth digit would have to be 5.
constexpr const char* VALID_TC = "10000000146";

// Sets just the named columns on a new row and adds it to no session, so these tests need no
// database.
db::RowPtr row(const db::Table& table, const json& fields) {
  db::RowPtr r = db::Row::create(table);
  for (const auto& [column, value] : fields.items()) r->set(column, db::Value(value));
  return r;
}

// The takip value decides which rules a product meets here: "bku" is treated as plant protection,
// "gts" as fertiliser and "yok" as untracked.
db::RowPtr product(const std::string& name, const std::string& takip, bool receteli = false,
                   bool banned = false) {
  return row(db::models::products(),
             {{"name", name}, {"takip", takip}, {"receteli", receteli}, {"banned", banned}});
}

// These rows are built during static initialisation, so db::models::products() has to be usable
// before main runs.
const db::RowPtr pesticide = product("Böcek ilacı", "bku");
const db::RowPtr prescribed = product("Reçeteli ilaç", "bku", true);
const db::RowPtr fertiliser = product("Gübre", "gts");
const db::RowPtr bread = product("Ekmek", "yok");
const db::RowPtr banned = product("Eski ilaç", "yok", false, true);

// Leaves tc_zorunlu at its default, so the identity number asked for in strict cases comes from
// mevzuat_kayit_zorunlu.
SaleSettings strict() {
  SaleSettings s;
  s.mevzuat_kayit_zorunlu = true;
  return s;
}

// One sale that must be refused. The message is compared whole, so a case whose text lists
// products also fixes their order.
struct Refusal {
  const char* rule;
  std::vector<db::RowPtr> basket;
  json input;
  bool with_party;
  SaleSettings settings;
  std::string message;
  std::string code;
};

// Order is tested by breaking several rules at once: a banned product, a dealer as buyer and no
// identity number in strict mode must still report the ban. Later cases satisfy the earlier rules,
// as with a valid number and an SMS code for the prescription case, so that just the rule under
// test is left. That case also shows that the message names the prescription products in basket
// order and skips the pesticide between them.
TEST(CheckRegulatory, RefusesInTheRegulationsOrderWithItsCodes) {
  SaleSettings tc_for_parties;
  tc_for_parties.tc_zorunlu = true;
  const Refusal cases[] = {
      {"a banned product, even outside strict mode and untracked",
       {bread, banned},
       json::object(),
       false,
       SaleSettings{},
       "Eski ilaç yasaklı / ruhsatı iptal edilmiş ürün olarak işaretli. Satılamaz.",
       "hata"},
      {"a banned product comes before every other rule",
       {pesticide, banned},
       {{"buyer_type", "depo"}},
       false,
       strict(),
       "Eski ilaç yasaklı / ruhsatı iptal edilmiş ürün olarak işaretli. Satılamaz.",
       "hata"},
      {"plant protection sold to a dealer",
       {pesticide},
       {{"buyer_type", "depo"}},
       false,
       SaleSettings{},
       "Yönetmelik gereği bayi, bitki koruma ürününü yalnızca üreticiye (kullanıcıya) satabilir.",
       "hata"},
      {"fertiliser in strict mode without identity number",
       {fertiliser},
       json::object(),
       false,
       strict(),
       "Alıcının TC kimlik numarasını girin.",
       "tc"},
      {"an invalid identity number",
       {fertiliser},
       {{"buyer_tc", " 12345678901 "}},
       false,
       strict(),
       "TC kimlik numarası geçersiz: 12345678901",
       "tc"},
      {"a party's stored identity number is validated too",
       {bread},
       json::object(),
       true,
       tc_for_parties,
       "TC kimlik numarası geçersiz: 1234",
       "tc"},
      {"a prescription product without prescription",
       {prescribed, pesticide, product("İkinci", "yok", true)},
       {{"buyer_tc", VALID_TC}, {"sms_code", "4411"}},
       false,
       strict(),
       "Reçeteli ürün için reçete numarası gerekli: Reçeteli ilaç, İkinci",
       "recete"},
      {"plant protection without SMS code or undertaking",
       {pesticide},
       {{"buyer_tc", VALID_TC}, {"sms_code", "  "}},
       false,
       strict(),
       "Bitki koruma ürünü satışı için çiftçinin SMS doğrulama kodu veya taahhüt numarası "
       "gerekli.",
       "sms"},
  };
  // Four digits cannot be an identity number, so the case that passes this party must fail on the
  // stored value although its input is empty.
  const db::RowPtr party = row(db::models::parties(), {{"name", "Ali"}, {"tc_no", "1234"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // Caught by hand instead of with EXPECT_THROW because the message, code and status are all
    // compared. An exception of another type is not caught here and fails the test.
    try {
      check_regulatory(c.basket, c.input, c.with_party ? party.get() : nullptr, c.settings);
      ADD_FAILURE() << "accepted";
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, c.message);
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.status, 400);
    }
  }
}

// Each sale sits just inside a rule of the refusal table. The pesticide with recete_no "R-2"
// passes without sms_code or taahhut_no, and bread may go to a "depo" even in strict mode because
// nothing in that basket is plant protection.
TEST(CheckRegulatory, AcceptsWhatTheRulesAllow) {
  SaleSettings tc_for_parties;
  tc_for_parties.tc_zorunlu = true;
  const struct {
    const char* rule;
    std::vector<db::RowPtr> basket;
    json input;
    SaleSettings settings;
  } cases[] = {
      {"fertiliser outside strict mode needs no identity number",
       {fertiliser},
       json::object(),
       SaleSettings{}},
      {"a prescription with its number needs no SMS code",
       {prescribed, pesticide},
       {{"buyer_tc", VALID_TC}, {"recete_no", "R-1"}},
       strict()},
      {"an undertaking number alone is enough",
       {pesticide},
       {{"buyer_tc", VALID_TC}, {"taahhut_no", "T-9"}},
       strict()},
      {"a prescription number also stands for the SMS code",
       {pesticide},
       {{"buyer_tc", VALID_TC}, {"recete_no", "R-2"}},
       strict()},
      {"the retail customer needs no identity number for tc_zorunlu",
       {bread},
       json::object(),
       tc_for_parties},
      {"untracked goods in strict mode", {bread}, {{"buyer_type", "depo"}}, strict()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // The null party matters to the tc_for_parties case: with the same settings and a party row,
    // the refusal table expects the identity number to be checked.
    EXPECT_NO_THROW(check_regulatory(c.basket, c.input, nullptr, c.settings));
  }
}

TEST(CheckRegulatory, CollectsTheFieldsTheSaleStores) {
  // The number is stored with spaces around it and must come back trimmed. Neither it nor cks_no
  // is given in the first sale's input, so both have to be taken from the party.
  const db::RowPtr party =
      row(db::models::parties(), {{"name", "Ali"}, {"tc_no", " 10000000146 "}, {"cks_no", "C-7"}});
  const RegulatoryFields f = check_regulatory({pesticide, fertiliser},
                                              {{"sms_code", " 4411 "},
                                               {"crop", " Domates "},
                                               {"area_dekar", "12,5"},
                                               {"target_pest", "Akar"}},
                                              party.get(), strict());
  // The whole object is compared, so an added or missing column fails the test. Fields that nobody
  // gave come back as empty text, the buyer type falls back to "uretici", and "12,5" is read with
  // its decimal comma as 12.5. Both statuses wait because the basket holds a "bku" and a "gts"
  // product.
  EXPECT_EQ(test::json_of(f.columns()), json({{"buyer_type", "uretici"},
                                              {"buyer_tc", "10000000146"},
                                              {"cks_no", "C-7"},
                                              {"recete_no", ""},
                                              {"sms_code", "4411"},
                                              {"taahhut_no", ""},
                                              {"crop", "Domates"},
                                              {"area_dekar", 12.5},
                                              {"target_pest", "Akar"},
                                              {"bku_status", "bekliyor"},
                                              {"gts_status", "bekliyor"}}));

  // JSON numbers are taken as well as text, and the input wins over the party: cks_no is "X", not
  // "C-7". The LL suffix keeps the literal 64 bits wide, as the number exceeds 32 bits.
  const RegulatoryFields typed =
      check_regulatory({bread}, {{"buyer_tc", 10000000146LL}, {"cks_no", "X"}, {"area_dekar", 3}},
                       party.get(), SaleSettings{});
  EXPECT_EQ(typed.buyer_tc, VALID_TC);
  EXPECT_EQ(typed.cks_no, "X");
  EXPECT_EQ(typed.area_dekar, 3.0);
  EXPECT_EQ(typed.bku_status, "yok");
  EXPECT_EQ(typed.gts_status, "yok");
}

// A malformed area raises std::invalid_argument, not the BizError of the sale rules.
TEST(CheckRegulatory, AnAreaThatIsNotANumberFailsTheRequest) {
  // A decimal comma alone is fine, but "1.234,5" with a thousands separator is refused. The word
  // "nan" is listed because C's own number parsing accepts it.
  for (const json& area : {json("çok"), json("1.234,5"), json("nan"), json::array()}) {
    EXPECT_THROW(check_regulatory({bread}, {{"area_dekar", area}}, nullptr, SaleSettings{}),
                 std::invalid_argument)
        << area;
  }
  // An area left blank counts as 0 and is not an error.
  EXPECT_EQ(check_regulatory({bread}, {{"area_dekar", ""}}, nullptr, SaleSettings{}).area_dekar, 0);
}

}  // namespace
}  // namespace market::services
