/*
 * Compares complete receipts from hw::build_receipt with layouts written out by hand, for a sale,
 * a regulated sale, a return and a purchase. The same documents run at 32, 42 and 48 characters,
 * and the helpers at the top assemble the expected bytes for the width in use. The order in which
 * the expected strings are joined is the order of the printed rows. expect_receipt then compares
 * both sides line by line, after the code images in the real stream have been read back into text.
 */
#include "market/hw/printer/receipt.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/hw/printer/receipt_fixtures.hpp"
#include "tests/support/devices/receipt_reading.hpp"

namespace market::test {
namespace {

using nlohmann::json;
using namespace receipt;

// Kept as a constant of its own because a hex escape takes in the digits after it: "\x1D17" would
// be read as one escape, not as the separator followed by 17.
constexpr const char* GS = "\x1D";

// The header of a receipt for `shop()` at `w`: name, two address lines, phone and permit.
std::string shop_header(std::size_t w) {
  // The shop name is printed double width, so it gets half the columns. It has 23 characters: at
  // 48 all of them fit into 24, at 32 it is cut to the first 16. The address line is in normal
  // width and is cut at w.
  return CENTER + BOLD_ON + DOUBLE + first("Tarım Market Ğüzel Şube", w / 2) + NORMAL + BOLD_OFF +
         first("Çarşı Mah. İstiklal Cad. No: 5 Kat 2 Daire 7 Öğretmenler Sitesi", w) +
         line("Merkez / Ödemiş") + line("Tel: 0232 555 12 34") + line("Bayi izin no: BKU-35-0042");
}

// The footer's two lines are encoded together because the LF between them passes through
// unchanged; the added LF ends the second one.
std::string shop_footer() {
  return ending(cp857("Bizi tercih ettiğiniz için teşekkürler!\nİyi günler.") + "\n");
}

// The title is the last centred row, so switching back to left alignment belongs to it.
std::string title(const std::string& text) {
  return BOLD_ON + line(text) + BOLD_OFF + LEFT;
}

// Takes finished bytes with their LF, not an amount, so that a test can also pass a row whose
// label has been cut.
std::string total_line(const std::string& bytes) {
  return BOLD_ON + DOUBLE + bytes + NORMAL + BOLD_OFF;
}

// Double-width characters take two columns, so at 48 characters the row is laid out in 24. Label,
// blank and amount must fit in there; a longer amount needs total_line with the cut text.
std::string total(const std::string& amount, std::size_t w) {
  return total_line(row("TOPLAM", amount, w / 2));
}

// The number and date row: at 32 characters the 16-character number loses its last one.
std::string number_row(const std::string& no, const std::string& when, std::size_t w) {
  // 16 + 1 + 16 characters make 33, one more than 32, and the left text is the one that gives way.
  // The fixed cut at 15 is right only for 16-character numbers.
  return w == 32 ? line(no.substr(0, 15) + " " + when) : row(no, when, w);
}

// Only the real stream goes through with_images_read; the expected text already holds the marker
// that an image is read back as, so a scanned code is compared by its content.
void expect_receipt(const std::string& stream, const std::string& expected) {
  EXPECT_EQ(shown_lines(with_images_read(stream)), shown_lines(expected));
}

// The parameter is the paper width in characters.
class ReceiptAtWidth : public testing::TestWithParam<std::size_t> {};

// The amounts add up: lines of 18,75, 900,00 and 25,00 less 5,00 discount make 938,75, which
// 300,00 in cash, 138,75 by card and 500,00 on credit cover. The zero transfer and the negative
// cash payment must leave no row. The three lines differ in lot and expiry: both given, expiry
// empty (printed as "-"), and both absent, which prints no lot row.
TEST_P(ReceiptAtWidth, ASaleWithLotsPrintsItsLinesTotalsPaymentsCreditAndBalance) {
  const std::size_t w = GetParam();
  const json doc = {
      {"doc_type", "satis"},
      {"no", "STF0811202600001"},
      {"date", "2026-11-08T10:00:00"},
      {"party_id", "p1"},
      {"party_name", "Çiftçi Ömer Güneş"},
      {"party_balance", 150000},
      {"lines",
       {{{"name", "Domates Tohumu İğdır"},
         {"qty", 1500},
         {"unit", "kg"},
         {"price", 1250},
         {"total", 1875},
         {"lot", "L-2026/11"},
         {"skt", "2027-01-31"},
         {"codes", json::array()}},
        {{"name", "Organik Gübre Çuvalı 25 kg Şişecam Özel Karışım"},
         {"qty", 2000},
         {"unit", "adet"},
         {"price", 45000},
         {"total", 90000},
         {"lot", "G7"},
         {"skt", ""},
         {"codes", json::array()}},
        {{"name", "Eldiven"},
         {"qty", 1000},
         {"unit", "çift"},
         {"price", 2500},
         {"total", 2500},
         {"lot", ""},
         {"skt", nullptr},
         {"codes", json::array()}}}},
      {"discount", 500},
      {"kdv", 15729},
      {"total", 93875},
      {"credit", 50000},
      {"due_date", "2026-12-08"},
      {"payments",
       {{{"method", "nakit"}, {"amount", 30000}},
        {{"method", "kart"}, {"amount", 13875}},
        {{"method", "havale"}, {"amount", 0}},
        {{"method", "nakit"}, {"amount", -125}}}},
  };
  // At 32 characters the amount takes 9 and the blank 1, which leaves 22 for the label: it ends
  // after "2026-12", and the day and the bracket are lost.
  const std::string credit_row = w == 32 ? line("Veresiye (vade 2026-12 500,00 TL")
                                         : row("Veresiye (vade 2026-12-08)", "500,00 TL", w);
  // The lot row of the first line has 33 characters, so first() drops its last digit at 32 and
  // keeps it whole at 42 and 48.
  const std::string expected =
      INIT + CP857 + shop_header(w) + title("SATIŞ BİLGİ FİŞİ") +
      number_row("STF0811202600001", "2026-11-08 10:00", w) + line("Müşteri: Çiftçi Ömer Güneş") +
      dashes(w) +  //
      line("Domates Tohumu İğdır") + row("  1.5 kg x 12,50 TL", "18,75 TL", w) +
      first("  Lot: L-2026/11  SKT: 2027-01-31", w) +
      first("Organik Gübre Çuvalı 25 kg Şişecam Özel Karışım", w) +
      row("  2 adet x 450,00 TL", "900,00 TL", w) + line("  Lot: G7  SKT: -") + line("Eldiven") +
      row("  1 çift x 25,00 TL", "25,00 TL", w) + dashes(w) + row("İndirim", "-5,00 TL", w) +
      row("KDV", "157,29 TL", w) + total("938,75 TL", w) + row("Nakit", "300,00 TL", w) +
      row("Kart", "138,75 TL", w) + credit_row + row("Güncel bakiye", "1.500,00 TL", w) +
      shop_footer();
  // build_receipt takes a signed width, as a configured one may be zero or negative.
  expect_receipt(hw::build_receipt(doc, shop(), static_cast<std::int64_t>(w)), expected);
}

// With discount and credit at zero their rows disappear, while a zero balance is still printed
// because the sale has a customer. The seconds of the time are dropped.
TEST_P(ReceiptAtWidth, ARegulatedSaleShowsTheMaskedBuyerThePrescriptionAndEveryScannedCode) {
  const std::size_t w = GetParam();
  const std::string bracketed = "(01)08691234567890(21)S1(17)280131(10)L2";
  // The serial after 21 has no fixed length, so a separator has to end it before 17 begins; the
  // bracketed form above marks its fields without one.
  const std::string separated = std::string("010869123456789021S2") + GS + "17280131" + "10L1";
  const json doc = {
      {"doc_type", "satis"},
      {"no", "STF0811202600002"},
      {"date", "2026-11-08T11:30:15"},
      {"party_id", "p2"},
      {"party_name", "Ayşe Yılmaz"},
      {"party_balance", 0},
      {"buyer_tc", "12345678950"},
      {"recete_no", "REÇ-2026/884"},
      {"lines",
       {{{"name", "Herbisit İlaç 1 lt"},
         {"qty", 2000},
         {"unit", "lt"},
         {"price", 40000},
         {"total", 80000},
         {"lot", "L2,L1"},
         {"skt", "2028-01-31"},
         {"codes", {bracketed, separated}}}}},
      {"discount", 0},
      {"kdv", 13333},
      {"total", 80000},
      {"credit", 0},
      {"due_date", nullptr},
      {"payments", {{{"method", "kart"}, {"amount", 80000}}}},
  };
  // The buyer's number keeps its first and last three digits, with five stars for the middle five.
  // The two codes follow their sale line in the order given.
  const std::string expected =
      INIT + CP857 + shop_header(w) + title("SATIŞ BİLGİ FİŞİ") +
      number_row("STF0811202600002", "2026-11-08 11:30", w) + line("Müşteri: Ayşe Yılmaz") +
      line("Alıcı TC: 123*****950") + line("Reçete no: REÇ-2026/884") + dashes(w) +
      line("Herbisit İlaç 1 lt") + row("  2 lt x 400,00 TL", "800,00 TL", w) +
      line("  Lot: L2,L1  SKT: 2028-01-31") + code(bracketed, w) + code(separated, w) + dashes(w) +
      row("KDV", "133,33 TL", w) + total("800,00 TL", w) + row("Kart", "800,00 TL", w) +
      row("Güncel bakiye", "0,00 TL", w) + shop_footer();
  const std::string stream = hw::build_receipt(doc, shop(), static_cast<std::int64_t>(w));
  expect_receipt(stream, expected);
  // Searched in the raw bytes, so the full number may not appear anywhere in the stream, not just
  // in the rows compared above.
  EXPECT_EQ(stream.find("12345678950"), std::string::npos);
}

// Both documents use the bare shop, so the header is only the name and the footer is empty.
TEST_P(ReceiptAtWidth, AReturnPrintsNoRefundAsAPaymentAndAPurchaseItsSupplierDebt) {
  const std::size_t w = GetParam();
  // There is no customer here, so neither a customer row nor a balance row is expected although
  // party_balance is present. Discount, credit and due date are missing altogether and must count
  // as absent. The refund is a negative payment and gets no row.
  const json sale_return = {
      {"doc_type", "satis_iade"},
      {"no", "SIF0811202600001"},
      {"date", "2026-11-08T12:00:00"},
      {"party_id", nullptr},
      {"party_name", ""},
      {"party_balance", 0},
      {"lines",
       {{{"name", "Domates Tohumu İğdır"},
         {"qty", 500},
         {"unit", "kg"},
         {"price", 1250},
         {"total", 625},
         {"lot", "L-2026/11"},
         {"skt", "2027-01-31"},
         {"codes", json::array()}}}},
      {"kdv", 104},
      {"total", 625},
      {"payments", {{{"method", "nakit"}, {"amount", -625}}}},
  };
  const std::string head =
      INIT + CP857 + CENTER + BOLD_ON + DOUBLE + line("Manav") + NORMAL + BOLD_OFF;
  expect_receipt(hw::build_receipt(sale_return, bare_shop(), static_cast<std::int64_t>(w)),
                 head + title("İADE FİŞİ") + number_row("SIF0811202600001", "2026-11-08 12:00", w) +
                     dashes(w) + line("Domates Tohumu İğdır") +
                     row("  0.5 kg x 12,50 TL", "6,25 TL", w) +
                     first("  Lot: L-2026/11  SKT: 2027-01-31", w) + dashes(w) +
                     row("KDV", "1,04 TL", w) + total("6,25 TL", w) + ending(""));

  // An empty due date gives a plain "Veresiye" label without a bracket, and a negative balance
  // keeps its minus sign.
  const json purchase = {
      {"doc_type", "alis"},
      {"no", "ALF0811202600001"},
      {"date", "2026-11-08T09:15:00"},
      {"party_id", "s1"},
      {"party_name", "Ege Tarım Ürünleri A.Ş."},
      {"party_balance", -1234567},
      {"lines",
       {{{"name", "Şeker Pancarı Tohumu"},
         {"qty", 25000},
         {"unit", "kg"},
         {"price", 12000},
         {"total", 300000},
         {"lot", "P-77"},
         {"skt", "2028-06-30"},
         {"codes", json::array()}}}},
      {"kdv", 50000},
      {"total", 300000},
      {"credit", 300000},
      {"due_date", ""},
      {"payments", json::array()},
  };
  // At 32 characters the double-width total has 16 columns: 11 for the amount and 1 blank leave 4
  // letters of TOPLAM. At 42 there are 21 columns and the whole label fits.
  expect_receipt(hw::build_receipt(purchase, bare_shop(), static_cast<std::int64_t>(w)),
                 head + title("ALIŞ FİŞİ") + number_row("ALF0811202600001", "2026-11-08 09:15", w) +
                     line("Müşteri: Ege Tarım Ürünleri A.Ş.") + dashes(w) +
                     line("Şeker Pancarı Tohumu") + row("  25 kg x 120,00 TL", "3.000,00 TL", w) +
                     line("  Lot: P-77  SKT: 2028-06-30") + dashes(w) + row("KDV", "500,00 TL", w) +
                     (w == 32 ? total_line(line("TOPL 3.000,00 TL")) : total("3.000,00 TL", w)) +
                     row("Veresiye", "3.000,00 TL", w) + row("Güncel bakiye", "-12.345,67 TL", w) +
                     ending(""));
}

// The cuts for 32 characters are written out by hand in the tests, so a further narrow width needs
// its own expected rows and not just another value here.
INSTANTIATE_TEST_SUITE_P(Widths, ReceiptAtWidth, testing::Values(32, 42, 48),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           // The suffix becomes part of the test name, where GoogleTest accepts
                           // only letters, digits and underscores, and it must differ for each
                           // width.
                           return std::to_string(info.param) + "Characters";
                         });

}  // namespace
}  // namespace market::test
